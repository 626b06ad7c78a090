// The almanac as the satellite status screen keeps it: the latest type 86 frame on disk as
// "1032.alm", decoded into 32 pages (PRN 1..32), cycled through page by page and written out as
// the text report "almanac.dat".
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <system_error>

namespace qx {

inline constexpr int kAlmanacPages = 32;
inline constexpr std::size_t kAlmanacFrameBytes = 1032;
inline constexpr std::size_t kAlmanacHeaderBytes = 6;
inline constexpr std::size_t kAlmanacPageBytes = 32;
inline constexpr const char* kAlmanacFileName = "1032.alm";
inline constexpr const char* kAlmanacReportName = "almanac.dat";

struct AlmanacPage {
  double toa = 0.0;  // time of applicability, seconds of the GPS week
  std::int16_t week = 0;
  double eccentricity = 0.0;
  double semi_major_axis = 0.0;  // m
  double mean_anomaly = 0.0;     // rad
  double inclination = 0.0;      // rad (read signed)
  double right_ascension = 0.0;  // rad
  double right_ascension_rate = 0.0;  // rad/s
  double arg_perigee = 0.0;      // rad
  double af0 = 0.0;              // s
  double af1 = 0.0;              // s/s
  bool valid = false;            // the status byte was 0
};

using AlmanacPageTable = std::array<AlmanacPage, kAlmanacPages>;

// Decodes the bytes of an almanac file: a 6-byte header (not checked), then 32 pages. A page
// is valid when the bytes hold all 32 of its bytes and its status byte is 0. Returns the count
// of valid pages; every page not valid is reset to its zero state.
int decode_almanac_pages(std::span<const std::uint8_t> bytes, AlmanacPageTable& pages);

// The 12 value texts of the page screen rows 4..15 (written from column 22): " %02d" of the
// PRN, " %d" of the week, then "% .10E" of toa, eccentricity, semi_major_axis, mean_anomaly,
// inclination, right_ascension, right_ascension_rate, arg_perigee, af0, af1.
std::array<std::string, 12> almanac_page_texts(const AlmanacPage& page, int prn);

// The report of every valid page in PRN order: 13 CR LF lines a page, the last one empty.
std::string almanac_report_text(const AlmanacPageTable& pages);

// The page table and its counters for one run, bound to the directory that holds the files.
class AlmanacPages {
 public:
  explicit AlmanacPages(std::filesystem::path directory = ".");

  // Rereads "1032.alm"; the valid page count always follows the pages just read. A missing
  // file gives no valid page. Returns the count.
  int load_almanac_pages();

  // Replaces "1032.alm" (through a temporary name and a rename) with the first 1032 bytes of a
  // received type 86 frame, then reloads. A frame shorter than 1032 bytes or a failed write
  // leaves the old file; the pages are reloaded either way. Returns whether the file was written.
  bool store_almanac(std::span<const std::uint8_t> frame);

  // Rereads the pages and writes "almanac.dat". Returns false when it could not be written.
  bool write_almanac_report();

  // Why the last store_almanac or write_almanac_report failed: the cause file_io::replace_file
  // gave, or std::errc::invalid_argument for a frame too short to store. Clear after a success.
  std::error_code last_write_error() const { return last_write_error_; }

  // The page search of the page screen: from next_page_index (32 counts as 0) the first valid
  // page, wrapping after 31; next_page_index becomes its index + 1. Gives up after 32 steps
  // and returns nothing (next_page_index unchanged) when no page is valid.
  std::optional<int> next_valid_page();

  // The screen restarts the cycle at PRN 1 when it is entered.
  void restart_page_cycle() { next_page_index_ = 0; }

  int valid_page_count() const { return valid_page_count_; }
  int next_page_index() const { return next_page_index_; }
  const AlmanacPage& page(int index) const { return pages_.at(static_cast<std::size_t>(index)); }
  const AlmanacPageTable& pages() const { return pages_; }
  const std::filesystem::path& directory() const { return directory_; }

 private:
  std::filesystem::path directory_;
  AlmanacPageTable pages_{};
  int valid_page_count_ = 0;
  int next_page_index_ = 0;
  std::error_code last_write_error_;
};

}  // namespace qx
