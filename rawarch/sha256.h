// SHA-256 (FIPS 180-4) of a byte stream fed in pieces of any size: the digest by which the
// archive knows whether a log it holds has changed.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace qx::rawarch {

class Sha256 {
 public:
  Sha256();
  void update(std::span<const std::uint8_t> bytes);
  // The digest of everything fed so far; the object is used up.
  std::array<std::uint8_t, 32> finish();

 private:
  void compress(const std::uint8_t* block);

  std::array<std::uint32_t, 8> state_;
  std::array<std::uint8_t, 64> block_{};
  std::size_t used_ = 0;
  std::uint64_t length_ = 0;  // bytes
};

// The digest as 64 lower-case hexadecimal digits (as sha256sum prints it).
std::string to_hex(const std::array<std::uint8_t, 32>& digest);

}  // namespace qx::rawarch
