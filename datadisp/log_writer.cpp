#include "log_writer.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <vector>

namespace qx::datadisp {

namespace {

// What a writer gathers before it writes out in the middle of a record.
constexpr std::size_t kBufferBytes = 8192;

// The errno of the step that just failed; a step that failed without setting one counts as EIO.
std::error_code last_errno() {
  return std::error_code(errno != 0 ? errno : EIO, std::generic_category());
}

class FileLogWriter final : public LogWriter {
 public:
  // `committed` is where the file ends now; `cuttable` is false for a device or a pipe, where
  // what was written cannot be taken back.
  FileLogWriter(file_io::FileCalls& calls, int fd, off_t committed, bool cuttable)
      : calls_(calls), fd_(fd), committed_(committed), cuttable_(cuttable) {
    buffer_.reserve(kBufferBytes);
  }
  ~FileLogWriter() override { close(); }
  FileLogWriter(const FileLogWriter&) = delete;
  FileLogWriter& operator=(const FileLogWriter&) = delete;

  bool write(std::span<const std::uint8_t> bytes) override {
    if (fd_ < 0) return fail(std::make_error_code(std::errc::bad_file_descriptor));
    if (error_) return false;
    buffer_.insert(buffer_.end(), bytes.begin(), bytes.end());
    return buffer_.size() < kBufferBytes || write_out();
  }

  bool flush() override {
    if (fd_ < 0) return fail(std::make_error_code(std::errc::bad_file_descriptor));
    if (error_ || !write_out()) return false;
    committed_ += static_cast<off_t>(pending_);
    pending_ = 0;
    return true;
  }

  bool close() override {
    if (fd_ < 0) return !error_;
    bool ok = !error_ && flush();
    errno = 0;
    if (calls_.close(fd_) != 0) ok = fail(last_errno());
    fd_ = -1;
    return ok && !error_;
  }

  std::error_code error() const override { return error_; }
  std::error_code cut_error() const override { return cut_error_; }

 private:
  // Writes the buffer out; on failure the file is cut back to its last whole record.
  bool write_out() {
    const int failure = file_io::write_all(calls_, fd_, buffer_);
    if (failure == 0) {
      pending_ += buffer_.size();
      buffer_.clear();
      return true;
    }
    buffer_.clear();
    pending_ = 0;
    fail(std::error_code(failure, std::generic_category()));
    errno = 0;
    if (cuttable_ && calls_.ftruncate(fd_, committed_) != 0) cut_error_ = last_errno();
    return false;
  }

  bool fail(std::error_code cause) {
    // A later failure, say EIO on closing after ENOSPC on writing, does not replace the first
    // cause.
    if (!error_) error_ = cause;
    return false;
  }

  file_io::FileCalls& calls_;
  int fd_;
  off_t committed_;          // the end of the last record written out whole
  std::size_t pending_ = 0;  // bytes of the current record already written out
  bool cuttable_;
  std::vector<std::uint8_t> buffer_;
  std::error_code error_;
  std::error_code cut_error_;
};

}  // namespace

std::unique_ptr<LogWriter> open_log_file(const std::filesystem::path& path, LogOpenMode mode,
                                         std::error_code& cause, file_io::FileCalls& calls) {
  cause.clear();
  // O_CLOEXEC: not handed to programs the monitor might start.
  const int flags = O_WRONLY | O_CREAT | O_CLOEXEC |
                    (mode == LogOpenMode::append ? O_APPEND : O_TRUNC);
  errno = 0;
  const int fd = calls.open(path.c_str(), flags, 0666);
  if (fd < 0) {
    cause = last_errno();
    return nullptr;
  }
  struct stat st {};
  const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  return std::make_unique<FileLogWriter>(calls, fd, regular ? st.st_size : 0, regular);
}

}  // namespace qx::datadisp
