// A GeoPackage (OGC GeoPackage 1.3) archive of raw logs, written with SQLite itself: a point
// layer `epochs`, a line layer `tracks`, both in EPSG:4326 with the R-tree spatial index, and an
// attributes table `logs` (name, SHA-256, size, first and last UTC) by which a log is known.
//
// A log is known by its file name without folders: the same name with another digest (a day log
// that grew) replaces that log's rows, the same digest is left as it is, a new name is appended.
// Each log is one transaction in write-ahead-log mode: a full disk or a kill leaves the archive as
// it was before that log, and the main file never holds a half-written log for a reader. Another
// writer is waited for (`lock_wait_ms`), then the open or the log fails.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "log_scan.h"

struct sqlite3;

namespace qx::rawarch {

struct ArchiveOptions {
  int lock_wait_ms = 30'000;
  std::function<void()> on_lock_wait;  // called when a wait for another writer begins
  // Called after each row of the epochs layer is written (tests stop the process there).
  std::function<void(std::uint64_t rows)> on_row;
};

enum class LogOutcome { added, replaced, unchanged, failed };

struct AddResult {
  LogOutcome outcome = LogOutcome::failed;
  std::string error;  // why it failed; the archive is as it was before the log
};

class Archive {
 public:
  // Opens the archive, creating it (or the missing parts of a GeoPackage) when needed. Null with
  // the reason in `error` when it cannot be opened or is not a GeoPackage (then it is untouched).
  static std::unique_ptr<Archive> open(const std::string& path, const ArchiveOptions& options,
                                       std::string& error);
  ~Archive();
  Archive(const Archive&) = delete;
  Archive& operator=(const Archive&) = delete;

  AddResult add_log(const std::string& name, const LogScan& scan);

 private:
  Archive(sqlite3* db, const ArchiveOptions& options);
  static int busy(void* self, int attempts);

  sqlite3* db_;
  ArchiveOptions options_;
  std::int64_t wait_started_ms_ = 0;
};

// The file name without its folders ('/' and '\' both separate them), by which the archive
// knows a log.
std::string log_key(const std::string& path);

}  // namespace qx::rawarch
