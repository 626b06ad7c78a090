// Test helpers: almanac frames built field by field, a scratch directory, file access.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace qx::test {

// One page in wire form (big-endian), the fields as raw integers.
struct RawPage {
  // Status 0 is what the decoding tests take as valid (1 and 2 are rejected), so a default page
  // counts as valid with all its fields zero.
  std::uint8_t status = 0;
  std::uint8_t toa = 0;
  std::uint16_t week = 0;
  std::uint16_t eccentricity = 0;
  std::uint32_t semi_major_axis = 0;
  std::uint32_t mean_anomaly = 0;
  std::uint32_t inclination = 0;
  std::uint32_t right_ascension = 0;
  std::uint16_t rate = 0;
  std::uint32_t arg_perigee = 0;
  std::uint16_t af0 = 0;
  std::uint16_t af1 = 0;
};

// High byte first: week 1706 is 0x06AA and goes out as 06 AA. The second cast drops the upper
// bits.
inline void put16(std::vector<std::uint8_t>& out, std::uint16_t v) {
  out.push_back(static_cast<std::uint8_t>(v >> 8));
  out.push_back(static_cast<std::uint8_t>(v));
}
inline void put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  put16(out, static_cast<std::uint16_t>(v >> 16));
  put16(out, static_cast<std::uint16_t>(v));
}

// The order of the pushes is the wire layout, and the sizes must add up to 32 bytes, since page k
// is expected at offset 6 + 32 * k of the frame.
inline std::vector<std::uint8_t> page_bytes(const RawPage& p) {
  std::vector<std::uint8_t> out{p.status, p.toa};
  put16(out, p.week);
  put16(out, p.eccentricity);
  put32(out, p.semi_major_axis);
  put32(out, p.mean_anomaly);
  put32(out, p.inclination);
  put32(out, p.right_ascension);
  put16(out, p.rate);
  put32(out, p.arg_perigee);
  put16(out, p.af0);
  put16(out, p.af1);
  return out;
}

// A whole 1032-byte type 86 frame; pages not given have status 1 (not valid).
inline std::vector<std::uint8_t> almanac_frame(const std::array<RawPage, 32>& pages) {
  // Six header bytes, then 32 pages of 32 bytes reach 1030; the checksum and the line feed make it
  // 1032.
  std::vector<std::uint8_t> frame{0x24, 0x24, 0x04, 0x04, 0x86, 0x00};
  for (const RawPage& p : pages) {
    const auto bytes = page_bytes(p);
    frame.insert(frame.end(), bytes.begin(), bytes.end());
  }
  // The XOR starts at byte 2, so the two leading 0x24 bytes are left out. It must run before the
  // checksum itself is appended.
  std::uint8_t checksum = 0;
  for (std::size_t i = 2; i < frame.size(); ++i) checksum ^= frame[i];
  frame.push_back(checksum);
  frame.push_back(0x0A);
  return frame;
}

// The status has to be set by hand, because the default of 0 would make 32 valid pages.
inline std::array<RawPage, 32> no_valid_pages() {
  std::array<RawPage, 32> pages{};
  for (RawPage& p : pages) p.status = 1;
  return pages;
}

// A plausible GPS orbit for page tests.
inline RawPage plausible_page() {
  // The status stays 0, which makes the page valid.
  RawPage p;
  // Counted in units of 4096 s: 150 * 4096 = 614400 s.
  p.toa = 150;
  p.week = 1706;
  p.eccentricity = 0x2000;
  p.semi_major_axis = 1699840000u;  // 26 560 000 m
  p.mean_anomaly = 0x10000000u;
  p.inclination = 0x3A000000u;
  // Negative when read as signed: -2^28 / 2^29 = -0.5.
  p.right_ascension = 0xF0000000u;
  // As a signed 16-bit number this is -512, and af0 below is -16.
  p.rate = 0xFE00;
  p.arg_perigee = 0x08000000u;
  p.af0 = 0xFFF0;
  p.af1 = 0x0002;
  return p;
}

// Owns a directory with a unique name for the life of one test. Copying is deleted because two
// owners would both remove the same tree.
class ScratchDir {
 public:
  ScratchDir() {
    std::string templ = (std::filesystem::temp_directory_path() / "qx-almanac-XXXXXX").string();
    // mkdtemp writes the final name over the X characters, so it needs a writable buffer, and
    // path_ can be set only afterwards.
    if (mkdtemp(templ.data()) == nullptr) std::abort();
    path_ = templ;
  }
  ~ScratchDir() {
    // The error_code overloads report failures without throwing from the destructor. Owner rights
    // are restored first, so that a test which took them from the directory does not block the
    // removal. remove_all deletes a symbolic link itself, not its target.
    std::error_code ignored;
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all, ignored);
    std::filesystem::remove_all(path_, ignored);
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

inline void write_bytes(const std::filesystem::path& file, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Stream buffer iterators keep white space bytes, which formatted reading would skip. A file that
// cannot be opened gives an empty vector.
inline std::vector<std::uint8_t> read_bytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// /dev/full is the character device 1,7 (every write fails with ENOSPC). Tests reach it only
// through a link in their scratch directory, and check it is still the device afterwards.
inline bool dev_full_is_the_device() {
  struct stat st {};
  return ::lstat("/dev/full", &st) == 0 && S_ISCHR(st.st_mode) && major(st.st_rdev) == 1 &&
         minor(st.st_rdev) == 7;
}

// The names in a directory, sorted.
inline std::vector<std::string> names_in(const std::filesystem::path& dir) {
  // Directory iteration has no fixed order, so the names are sorted to compare with a literal
  // list. Subdirectories are named but not entered.
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

inline std::filesystem::path sample_almanac() {
  // The environment variable takes precedence over the directory compiled in.
  const char* dir = std::getenv("QX_SHARED_DATA");
  return std::filesystem::path(dir != nullptr ? dir : QX_TEST_DATA_DIR) / "sample.alm";
}

}  // namespace qx::test
