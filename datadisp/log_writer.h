// The files behind the two logs. A LogWriter takes a record's or a frame's bytes into its
// buffer and writes them out on flush(); every failing step keeps its errno, so that the
// critical-error rule can tell a full or failing device (ENOSPC, EIO, EDQUOT, EROFS) from
// other failures. Tests plug in their own writers through a LogWriterOpener.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <span>
#include <system_error>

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
};

// Opens `path` (following links) for writing; on failure returns null with the cause.
using LogWriterOpener = std::function<std::unique_ptr<LogWriter>(
    const std::filesystem::path& path, LogOpenMode mode, std::error_code& cause)>;

// The real files: stdio with its own buffer.
std::unique_ptr<LogWriter> open_log_file(const std::filesystem::path& path, LogOpenMode mode,
                                         std::error_code& cause);

// The program's two logs over files opened by `opener`.
std::unique_ptr<Logs> make_datadisp_logs(Context& context, LogWriterOpener opener = open_log_file);

}  // namespace qx::datadisp
