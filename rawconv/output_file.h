// A text output file written through one large buffer, so a long conversion makes few, large
// writes. The first failed write (a full disk, an I/O error) is kept and reported by close().
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace qx::rawconv {

class OutputFile {
 public:
  static constexpr std::size_t kBufferSize = std::size_t{1} << 20;

  OutputFile() = default;
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // Creates or truncates the file. False (and errno set) when it cannot be opened.
  bool open(const std::string& name);

  // Room for `count` bytes (count <= kBufferSize), to be filled and then handed to commit().
  char* reserve(std::size_t count) {
    if (buffer_.size() - used_ < count) flush();
    return buffer_.data() + used_;
  }
  void commit(const char* end) { used_ = static_cast<std::size_t>(end - buffer_.data()); }
  void write(std::string_view text);

  // Writes out the buffer; false once any write has failed.
  bool flush();
  // Flushes and closes; true when every byte reached the file.
  bool close();

  bool failed() const { return failed_; }
  const std::string& name() const { return name_; }

 private:
  std::FILE* file_ = nullptr;
  std::string name_;
  std::vector<char> buffer_;
  std::size_t used_ = 0;
  bool failed_ = false;
};

}  // namespace qx::rawconv
