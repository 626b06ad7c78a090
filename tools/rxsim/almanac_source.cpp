/*
 * Finds a sample almanac file and takes from it the first complete frame, accepted only if at
 * least one orbit in it is valid. Failures come back as a message in the variant's string.
 */
#include "almanac_source.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <system_error>

#include "file_io.h"
#include "orbits.h"

#ifndef RXSIM_SOURCE_DIR
#define RXSIM_SOURCE_DIR "."
#endif
#ifndef RXSIM_INSTALLED_ALMANAC
#define RXSIM_INSTALLED_ALMANAC "../share/qx770-tools/sample.alm"
#endif

namespace qx::rxsim {

std::variant<AlmanacFrame, std::string> read_almanac_frame(const std::filesystem::path& file) {
  const auto read = file_io::read_file(file, 65536);
  if (!read) return "cannot read almanac " + file.string() + ": " + std::strerror(errno);
  const std::vector<std::uint8_t>& bytes = *read;
  static constexpr std::array<std::uint8_t, 5> kHeader{'$', '$', 0x04, 0x04, 0x86};
  // Adding on the left keeps a file shorter than 1032 bytes from wrapping the unsigned size.
  for (std::size_t at = 0; at + 1032 <= bytes.size(); ++at) {
    if (!std::equal(kHeader.begin(), kHeader.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at))) {
      continue;
    }
    // The header bytes can also turn up inside other data, so the end byte must match too; if not,
    // the search goes on one byte later.
    if (bytes[at + 1031] != 0x0A) continue;
    AlmanacFrame frame{};
    std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(at), frame.size(), frame.begin());
    frame[5] = 0x00;  // the layout the almanac store searches for
    const OrbitTable orbits = load_orbits(frame);
    if (std::none_of(orbits.begin(), orbits.end(), [](const OrbitRecord& o) { return o.valid; })) {
      return "almanac " + file.string() + " has no valid page";
    }
    return frame;
  }
  return file.string() + " holds no almanac frame (1032 bytes from \"$$\" 04 04 86)";
}

std::filesystem::path default_almanac_path(const std::filesystem::path& executable) {
  std::error_code ec;
  const std::filesystem::path beside =
      executable.parent_path() / ".." / ".." / "tests" / "data" / "sample.alm";
  // From /w/build/tools/rxsim this looks for /w/tests/data/sample.alm. With `ec` passed, a missing
  // file gives false instead of an exception.
  if (!executable.empty() && std::filesystem::is_regular_file(beside, ec)) {
    return beside.lexically_normal();
  }
  const std::filesystem::path installed = executable.parent_path() / RXSIM_INSTALLED_ALMANAC;
  if (!executable.empty() && std::filesystem::is_regular_file(installed, ec)) {
    return installed.lexically_normal();
  }
  // Returned without a check, so a missing file shows up when it is read.
  return std::filesystem::path(RXSIM_SOURCE_DIR) / "tests" / "data" / "sample.alm";
}

}  // namespace qx::rxsim
