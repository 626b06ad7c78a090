/*
 * Wraps one stdio stream whose null pointer means that no log is open, in which case write fails
 * and close succeeds without touching a file.
 */
#include "log_file.h"

namespace qx::cdu {

bool LogFile::exists(const std::string& name) {
  std::FILE* probe = std::fopen(name.c_str(), "rb");
  if (probe == nullptr) return false;
  std::fclose(probe);
  return true;
}

bool LogFile::open(const std::string& name) {
  close();
  file_ = opener_ != nullptr ? opener_(name.c_str(), "wb") : std::fopen(name.c_str(), "wb");
  return file_ != nullptr;
}

bool LogFile::write(std::string_view text) {
  if (file_ == nullptr) return false;
  const bool written = std::fwrite(text.data(), 1, text.size(), file_) == text.size();
  return std::fflush(file_) == 0 && written;
}

bool LogFile::close() {
  if (file_ == nullptr) return true;
  const bool flushed = std::fflush(file_) == 0;
  // fclose runs even after a failed flush, because the stream has to be released either way.
  const bool closed = std::fclose(file_) == 0;
  file_ = nullptr;
  return flushed && closed;
}

}  // namespace qx::cdu
