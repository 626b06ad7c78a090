/*
 * Decodes the bytes of an almanac file into a fixed table of pages and renders those pages as
 * screen texts or as a report. Storing a frame and writing the report both go back through the
 * load from disk, so the table follows what the file holds and not what the caller passed in. The
 * page search works on that same table and keeps its own position, which a reload leaves alone.
 */
#include "almanac_pages.h"

#include <cstdio>

#include "file_io.h"
#include "frame.h"

namespace qx {
namespace {


// Needs 32 readable bytes at b; decode_almanac_pages checks the length and the status byte b[0]
// before calling. Each divisor is a power of two, so the scaling is exact in a double: b[1] = 144
// gives a toa of 589824 s.
AlmanacPage decode_page(const std::uint8_t* b) {
  AlmanacPage p;
  p.toa = b[1] * 4096.0;
  // The cast makes raw weeks above 32767 negative, while decode_orbit takes the same two bytes as
  // unsigned.
  p.week = static_cast<std::int16_t>(read_be16(b + 2));
  p.eccentricity = read_be16(b + 4) / 2097152.0;
  p.semi_major_axis = read_be32(b + 6) / 64.0;
  p.mean_anomaly = read_be32s(b + 10) / 536870912.0;
  // Scaled by 2^31 where the other 32-bit angles use 2^29, so this divisor must not be unified
  // with theirs.
  p.inclination = read_be32s(b + 14) / 2147483648.0;
  p.right_ascension = read_be32s(b + 18) / 536870912.0;
  p.right_ascension_rate = read_be16s(b + 22) / 68719476736.0;
  p.arg_perigee = read_be32s(b + 24) / 536870912.0;
  p.af0 = read_be16s(b + 28) / 1048576.0;
  p.af1 = read_be16s(b + 30) / 274877906944.0;
  p.valid = true;
  return p;
}

// The pattern must consume exactly one double, since nothing here checks it.
std::string format(const char* pattern, double value) {
  char text[64];
  std::snprintf(text, sizeof text, pattern, value);
  return text;
}

// The ten orbit and clock values in the order the screen and the report show them.
std::array<double, 10> page_values(const AlmanacPage& p) {
  return {p.toa,         p.eccentricity,    p.semi_major_axis,      p.mean_anomaly, p.inclination,
          p.right_ascension, p.right_ascension_rate, p.arg_perigee, p.af0,          p.af1};
}

// Label i belongs to value i of page_values, so both lists must change together.
constexpr const char* kReportLabels[10] = {
    "TIME OF APP      = ", "ECCENTRICITY     = ", "SEMI-MAJOR AXIS  = ", "MEAN ANOMALY     = ",
    "INCL ANGLE       = ", "RIGHT ASCENSION  = ", "RATE OF RT ASCN  = ", "ARG OF PERIGEE   = ",
    "AF0 CLOCK TERM   = ", "AF1 CLOCK TERM   = "};

}  // namespace

int decode_almanac_pages(std::span<const std::uint8_t> bytes, AlmanacPageTable& pages) {
  int count = 0;
  for (std::size_t k = 0; k < pages.size(); ++k) {
    // Page k = 1 starts at byte 38 and needs 70 bytes in all. The last page ends at byte 1030, so
    // the final two bytes of a 1032-byte file are not read.
    const std::size_t offset = kAlmanacHeaderBytes + k * kAlmanacPageBytes;
    // Reset before the checks, so a page skipped below cannot keep data from an earlier load.
    pages[k] = AlmanacPage{};
    if (bytes.size() < offset + kAlmanacPageBytes) continue;  // not held completely
    if (bytes[offset] != 0) continue;
    pages[k] = decode_page(bytes.data() + offset);
    ++count;
  }
  return count;
}

std::array<std::string, 12> almanac_page_texts(const AlmanacPage& page, int prn) {
  std::array<std::string, 12> texts;
  char text[32];
  std::snprintf(text, sizeof text, " %02d", prn);
  texts[0] = text;
  std::snprintf(text, sizeof text, " %d", page.week);
  texts[1] = text;
  const auto values = page_values(page);
  // Slots 0 and 1 already hold the PRN and the week, hence the shift by two.
  for (std::size_t i = 0; i < values.size(); ++i) texts[i + 2] = format("% .10E", values[i]);
  return texts;
}

// With no valid page the text is empty, and write_almanac_report then writes an empty file.
std::string almanac_report_text(const AlmanacPageTable& pages) {
  std::string report;
  for (std::size_t k = 0; k < pages.size(); ++k) {
    const AlmanacPage& page = pages[k];
    if (!page.valid) continue;
    char text[64];
    std::snprintf(text, sizeof text, "SATELLITE PRN    =  %02d\r\n", static_cast<int>(k + 1));
    report += text;
    std::snprintf(text, sizeof text, "WEEK NUMBER      =  %d\r\n", page.week);
    report += text;
    const auto values = page_values(page);
    for (std::size_t i = 0; i < values.size(); ++i) {
      report += kReportLabels[i];
      report += format("% .8E", values[i]);
      report += "\r\n";
    }
    report += "\r\n";
  }
  return report;
}

AlmanacPages::AlmanacPages(std::filesystem::path directory) : directory_(std::move(directory)) {}

int AlmanacPages::load_almanac_pages() {
  const auto bytes = file_io::read_file(directory_ / kAlmanacFileName, kAlmanacFrameBytes);
  // A failed read becomes an empty span, which resets all pages and gives a count of 0.
  valid_page_count_ = decode_almanac_pages(bytes ? std::span<const std::uint8_t>(*bytes)
                                                 : std::span<const std::uint8_t>(),
                                           pages_);
  return valid_page_count_;
}

bool AlmanacPages::store_almanac(std::span<const std::uint8_t> frame) {
  bool written = false;
  if (frame.size() >= kAlmanacFrameBytes) {
    written = file_io::replace_file(directory_ / kAlmanacFileName, frame.first(kAlmanacFrameBytes),
                                    last_write_error_);
  } else {
    last_write_error_ = std::make_error_code(std::errc::invalid_argument);
  }
  // Runs after a failure too, so the table and count match whatever file is on disk.
  load_almanac_pages();
  return written;
}

bool AlmanacPages::write_almanac_report() {
  load_almanac_pages();
  const std::string report = almanac_report_text(pages_);
  return file_io::replace_file(
      directory_ / kAlmanacReportName,
      std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(report.data()), report.size()),
      last_write_error_);
}

std::optional<int> AlmanacPages::next_valid_page() {
  // The stored index can be 32 after page 31 was returned; it is brought back to 0 here and not
  // when stored.
  int k = next_page_index_ >= kAlmanacPages || next_page_index_ < 0 ? 0 : next_page_index_;
  // The 32 steps include the page shown last: with only page 4 valid and the search starting at 5,
  // the final step finds 4 again.
  for (int step = 0; step < kAlmanacPages; ++step, k = (k + 1) % kAlmanacPages) {
    if (pages_[static_cast<std::size_t>(k)].valid) {
      next_page_index_ = k + 1;
      return k;
    }
  }
  return std::nullopt;
}

}  // namespace qx
