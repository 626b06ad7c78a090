/*
 * Writes log bytes through a stdio stream and remembers the first error. The writer returned by
 * open_log_file() owns the stream until close() or its destructor releases it; after that, write()
 * and flush() fail with bad_file_descriptor.
 */
#include "log_writer.h"

#include <cerrno>
#include <cstdio>

namespace qx::datadisp {

namespace {

// The errno of the step that just failed; a step that failed without setting one counts as EIO.
std::error_code last_errno() {
  return std::error_code(errno != 0 ? errno : EIO, std::generic_category());
}

class FileLogWriter final : public LogWriter {
 public:
  explicit FileLogWriter(std::FILE* file) : file_(file) {}
  ~FileLogWriter() override { close(); }
  FileLogWriter(const FileLogWriter&) = delete;
  FileLogWriter& operator=(const FileLogWriter&) = delete;

  bool write(std::span<const std::uint8_t> bytes) override {
    if (file_ == nullptr) return fail(std::make_error_code(std::errc::bad_file_descriptor));
    if (bytes.empty()) return true;
    // Cleared first so that last_errno() cannot pick up a value left by an earlier call.
    errno = 0;
    if (std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size()) return fail(last_errno());
    return true;
  }

  bool flush() override {
    if (file_ == nullptr) return fail(std::make_error_code(std::errc::bad_file_descriptor));
    errno = 0;
    if (std::fflush(file_) != 0) return fail(last_errno());
    return true;
  }

  bool close() override {
    // A repeated close, such as the destructor's after an explicit one, only reports the earlier
    // outcome.
    if (file_ == nullptr) return !error_;
    bool ok = true;
    errno = 0;
    if (std::fflush(file_) != 0) ok = fail(last_errno());
    errno = 0;
    // Runs even when the flush failed, because the stream must still be released; fclose() ends
    // its use whatever it returns.
    if (std::fclose(file_) != 0) ok = fail(last_errno());
    file_ = nullptr;
    return ok && !error_;
  }

  std::error_code error() const override { return error_; }

 private:
  bool fail(std::error_code cause) {
    // A later failure, say EIO on closing after ENOSPC on writing, does not replace the first
    // cause.
    if (!error_) error_ = cause;
    return false;
  }

  std::FILE* file_;
  std::error_code error_;
};

}  // namespace

std::unique_ptr<LogWriter> open_log_file(const std::filesystem::path& path, LogOpenMode mode,
                                         std::error_code& cause) {
  cause.clear();
  errno = 0;
  // "e": not handed to programs the monitor might start.
  std::FILE* file = std::fopen(path.c_str(), mode == LogOpenMode::append ? "abe" : "wbe");
  if (file == nullptr) {
    cause = last_errno();
    return nullptr;
  }
  return std::make_unique<FileLogWriter>(file);
}

}  // namespace qx::datadisp
