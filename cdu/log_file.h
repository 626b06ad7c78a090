// The cdu log file: the receive display's lines, written byte for byte (mode "wb") and flushed
// line by line, so a full disk is noticed at the line that did not fit and nothing written
// before it is lost when the program ends in any way.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace qx::cdu {

class LogFile {
 public:
  // How the file is opened: std::fopen, or a test's stand-in (a stream whose close fails).
  using Opener = std::FILE* (*)(const char* name, const char* mode);

  explicit LogFile(Opener opener = nullptr) : opener_(opener) {}
  ~LogFile() { close(); }
  LogFile(const LogFile&) = delete;
  LogFile& operator=(const LogFile&) = delete;

  // True when a file of that name can be opened for reading.
  static bool exists(const std::string& name);

  // Creates or truncates the file; false when it cannot be opened for writing.
  bool open(const std::string& name);
  bool is_open() const { return file_ != nullptr; }
  // Writes and flushes one line; false (the file stays open) when the write or flush failed.
  bool write(std::string_view text);
  // Flushes and closes; false when that failed. Nothing happens when no file is open.
  bool close();

 private:
  Opener opener_ = nullptr;
  std::FILE* file_ = nullptr;
};

}  // namespace qx::cdu
