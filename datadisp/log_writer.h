// The files behind the two logs. A LogWriter takes a record's or a frame's bytes into its
// buffer and writes them out on flush(), which ends a record; every failing step keeps its
// errno, so that the critical-error rule can tell a full or failing device (ENOSPC, EIO, EDQUOT,
// EROFS, EFBIG) from other failures. A write that fails part way through a record cuts the file
// back to the end of the last whole one, so a full disk never leaves a torn record behind.
// Tests plug in their own writers through a LogWriterOpener.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <span>
#include <system_error>

#include "file_io.h"

namespace qx::datadisp {

struct Context;
class Logs;

enum class LogOpenMode : std::uint8_t {
  create,  // a new file, or an existing one emptied (the operator chose Overwrite)
  append,  // after the old contents (the operator chose Append)
};

class LogWriter {
 public:
  virtual ~LogWriter() = default;
  // Buffers the bytes (writing out what no longer fits); false when a write failed.
  virtual bool write(std::span<const std::uint8_t> bytes) = 0;
  // Writes out everything buffered; false when that failed.
  virtual bool flush() = 0;
  // Flushes and closes the file (also after a failure); false when either step failed.
  virtual bool close() = 0;
  // The cause of the first failure (empty while none).
  virtual std::error_code error() const = 0;
  // Why a failed write could not be cut back to the last whole record (empty while none).
  virtual std::error_code cut_error() const { return {}; }
};

// Opens `path` (following links) for writing; on failure returns null with the cause.
using LogWriterOpener = std::function<std::unique_ptr<LogWriter>(
    const std::filesystem::path& path, LogOpenMode mode, std::error_code& cause)>;

// The real files, through `calls`, with a buffer of the writer's own.
std::unique_ptr<LogWriter> open_log_file(const std::filesystem::path& path, LogOpenMode mode,
                                         std::error_code& cause,
                                         file_io::FileCalls& calls = file_io::system_file_calls());

// The program's two logs over files opened by `opener`; by default the real files through the
// context's file calls.
std::unique_ptr<Logs> make_datadisp_logs(Context& context, LogWriterOpener opener = {});

}  // namespace qx::datadisp
