/*
 * Gathers text in a buffer that goes to the C file when the next piece does not fit, or at close;
 * the first failure sticks until the file is opened again.
 */
#include "output_file.h"

#include <cstring>

namespace qx::rawconv {

OutputFile::~OutputFile() {
  if (file_ != nullptr) std::fclose(file_);
}

bool OutputFile::open(const std::string& name) {
  name_ = name;
  file_ = std::fopen(name.c_str(), "wb");
  if (file_ == nullptr) return false;
  buffer_.resize(kBufferSize);
  used_ = 0;
  failed_ = false;
  return true;
}

void OutputFile::write(std::string_view text) {
  while (!text.empty()) {
    const std::size_t count = std::min(text.size(), kBufferSize);
    char* out = reserve(count);
    std::memcpy(out, text.data(), count);
    commit(out + count);
    text.remove_prefix(count);
  }
}

bool OutputFile::flush() {
  // After a failure the buffer is emptied unwritten, so reserve() still finds room.
  if (used_ > 0 && !failed_ && std::fwrite(buffer_.data(), 1, used_, file_) != used_)
    failed_ = true;
  used_ = 0;
  return !failed_;
}

bool OutputFile::close() {
  if (file_ == nullptr) return !failed_;
  flush();
  // The C library buffers too, so a full disk may show only here.
  if (std::fflush(file_) != 0) failed_ = true;
  if (std::fclose(file_) != 0) failed_ = true;
  file_ = nullptr;
  return !failed_;
}

}  // namespace qx::rawconv
