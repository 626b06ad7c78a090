/*
 * Computes how many satellites stand above the mask through one day and keeps the counts as text
 * inside fixed-width grid rows. A computation goes from orbits and observer to counts, then to the
 * file, and only after a successful save into the Schedule. Loading a saved file fills the same
 * rows by the same route but leaves the ready flag alone. Counts and hours are written into the
 * rows by offset, so the rows must keep their full length.
 */
#include "schedule.h"

#include <cstdio>

#include "almanac_pages.h"
#include "file_io.h"
#include "visibility.h"

namespace qx {
namespace {

// Each count takes three characters, so the last one ends at 16 + 3 = 19, the row length.
constexpr std::size_t kQuarterOffsets[4] = {7, 10, 13, 16};
constexpr std::size_t kCountBytes = kScheduleEpochs * 2;
constexpr std::size_t kMaskOffset = kCountBytes;
// The counts take 192 bytes and the mask 2, so the date starts at byte 194.
constexpr std::size_t kDateOffset = kMaskOffset + 2;
constexpr char kSpinner[] = "|/-\\|/-\\";

std::string blank_row(int hour) {
  char text[32];
  std::snprintf(text, sizeof text, "%02d/  :", hour);
  std::string row = text;
  // Offsets 3 and 4 stay blank until schedule_grid_lines puts the local hour there.
  row.resize(kGridRowLength, ' ');
  return row;
}

// "%2d " of the count in its three characters; a count of three digits or more cannot come
// from a computation and would run into the next column, so it shows as "** ".
void put_count(std::string& row, std::size_t offset, int count) {
  char text[32] = "** ";
  // The range is what fits in two characters: 7 gives " 7 ", while -10 would need three and shows
  // as "** ".
  if (count >= -9 && count <= 99) std::snprintf(text, sizeof text, "%2d ", count);
  row.replace(offset, 3, text, 3);
}

void put_le16(std::vector<std::uint8_t>& out, std::int16_t value) {
  // Splitting the unsigned form keeps the bit pattern of negative values: -1 is stored as FF FF
  // and get_le16 restores it.
  const auto u = static_cast<std::uint16_t>(value);
  out.push_back(static_cast<std::uint8_t>(u & 0xFF));
  out.push_back(static_cast<std::uint8_t>(u >> 8));
}

std::int16_t get_le16(const std::uint8_t* b) {
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(b[0] | (b[1] << 8)));
}

// The C locale's white space, as a scanf "%s" skips it.
bool is_space(std::uint8_t c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

}  // namespace

Schedule::Schedule() {
  // The rows get their full length here, which the later replacements by offset depend on.
  for (int g = 0; g < kScheduleHours; ++g) grid_rows[static_cast<std::size_t>(g)] = blank_row(g);
}

int count_above_mask(std::span<const double> ups, double sin_mask) {
  int count = 0;
  for (const double up : ups) {
    if (up > sin_mask) ++count;
  }
  return count;
}

ScheduleCounts schedule_counts(const OrbitTable& orbits, const Observer& observer, double day_start,
                               const ScheduleProgress& progress) {
  ScheduleCounts counts{};
  std::array<double, kOrbitCount> ups{};
  for (int g = 0; g < kScheduleHours; ++g) {
    if (progress) {
      const char text[] = {'C', 'o', 'm', 'p', 'u', 't', 'i', 'n', 'g', ' ', kSpinner[g % 8]};
      // The text has no terminating NUL and lives only for this call, so the callback must copy it
      // to keep it.
      progress(g, std::string_view(text, sizeof text));
    }
    for (int quarter = 0; quarter < 4; ++quarter) {
      // Hour 5, quarter 2 is 18000 + 1800 = 19800 s after day_start and fills count 22.
      const double t = g * 3600.0 + day_start + quarter * 15 * 60.0;
      std::size_t n = 0;
      for (const OrbitRecord& orbit : orbits) {
        if (!orbit.valid) continue;
        // Packs the valid satellites at the front. Entries past n may be left from an earlier
        // epoch, so only the first n are counted below.
        ups[n++] = line_of_sight(observer, satellite_position(t, orbit)).up;
      }
      counts[static_cast<std::size_t>(g * 4 + quarter)] =
          static_cast<std::int16_t>(count_above_mask(std::span<const double>(ups.data(), n), observer.sin_mask));
    }
  }
  return counts;
}

ScheduleResult compute_schedule(Schedule& schedule, const ScheduleSetup& setup, const Clock& clock,
                                const std::filesystem::path& directory,
                                const ScheduleProgress& progress, std::error_code* cause) {
  // An unreadable almanac gives a table with no valid orbit; the computation still runs and saves
  // counts of 0.
  const OrbitTable orbits = load_orbits_file(directory / kAlmanacFileName);
  const Observer observer = observer_setup(setup.latitude, setup.longitude, setup.mask_angle);
  const LocalTime today = clock.now();
  const double day_start = gps_day_start(today.year, today.month, today.day);
  const std::string date = schedule_date_text(today.year, today.month, today.day);
  const ScheduleCounts counts = schedule_counts(orbits, observer, day_start, progress);

  // The new date, counts and mask go together or not at all.
  std::error_code failure;
  const bool saved = file_io::replace_file(directory / kScheduleFileName,
                                           encode_schedule_file(counts, setup.mask_angle, date), failure);
  // Assigned on success as well, which clears an old cause held by the caller.
  if (cause != nullptr) *cause = failure;
  if (!saved) return ScheduleResult::write_failed;
  set_grid_counts(schedule, counts);
  schedule.schedule_mask = setup.mask_angle;
  schedule.schedule_date = date;
  schedule.ready = true;
  return ScheduleResult::computed;
}

void set_grid_counts(Schedule& schedule, const ScheduleCounts& counts) {
  for (std::size_t i = 0; i < counts.size(); ++i) {
    // Count 22 goes to row 22 / 4 = 5 at the offset of quarter 22 % 4 = 2, which is 13.
    put_count(schedule.grid_rows[i / 4], kQuarterOffsets[i % 4], counts[i]);
  }
}

void clear_schedule_grid(Schedule& schedule) {
  // Only the counts go; the hour labels, mask, date and ready flag stay.
  for (std::string& row : schedule.grid_rows) row.replace(7, 12, 12, ' ');
}

std::vector<std::uint8_t> encode_schedule_file(const ScheduleCounts& counts, std::int16_t mask,
                                               std::string_view date) {
  std::vector<std::uint8_t> out;
  out.reserve(kDateOffset + date.size() + 1);
  for (const std::int16_t count : counts) put_le16(out, count);
  put_le16(out, mask);
  out.insert(out.end(), date.begin(), date.end());
  // The line feed ends the date word when parse_schedule reads it back.
  out.push_back('\n');
  return out;
}

bool parse_schedule(std::span<const std::uint8_t> bytes, Schedule& schedule) {
  // Checked before anything is written, so a short file leaves the schedule as it was. The date is
  // not required.
  if (bytes.size() < kDateOffset) return false;
  ScheduleCounts counts{};
  for (std::size_t i = 0; i < counts.size(); ++i) counts[i] = get_le16(bytes.data() + 2 * i);
  set_grid_counts(schedule, counts);
  schedule.schedule_mask = get_le16(bytes.data() + kMaskOffset);
  // The date word: white space skipped, then up to 9 characters up to white space or a NUL.
  std::size_t i = kDateOffset;
  while (i < bytes.size() && is_space(bytes[i])) ++i;
  std::string date;
  // The size test comes before each byte is read, so a date running to the end of the file needs
  // no terminator.
  while (i < bytes.size() && date.size() < kScheduleDateMax && bytes[i] != 0 && !is_space(bytes[i])) {
    date.push_back(static_cast<char>(bytes[i++]));
  }
  schedule.schedule_date = date;
  return true;
}

bool load_schedule(Schedule& schedule, const std::filesystem::path& directory) {
  const auto bytes = file_io::read_file(directory / kScheduleFileName);
  if (!bytes) return false;
  return parse_schedule(*bytes, schedule);
}

int local_hour(int hour, int local_offset) {
  const int q = -(local_offset / 4);  // whole hours of the offset, truncated toward zero
  // The remainder can be negative, so 24 is added before the second modulo. An offset of -20
  // quarter hours gives q = 5, and hour 3 becomes -2, then 22. An offset of 22 counts as 5 whole
  // hours, so hour 20 becomes 1.
  return ((hour - q) % 24 + 24) % 24;
}

std::array<GridLine, kScheduleHours> schedule_grid_lines(const Schedule& schedule, int local_offset) {
  std::array<GridLine, kScheduleHours> lines;
  for (int g = 0; g < kScheduleHours; ++g) {
    GridLine& line = lines[static_cast<std::size_t>(g)];
    // Two columns of twelve: hour 13 lands on row 5, column 60.
    line.row = 4 + g % 12;
    line.column = g < 12 ? 40 : 60;
    line.text = schedule.grid_rows[static_cast<std::size_t>(g)];
    char hour[32];
    std::snprintf(hour, sizeof hour, "%02d", local_hour(g, local_offset));
    // Changes the copy in the line only, so the stored rows can be drawn again with another
    // offset.
    line.text.replace(3, 2, hour, 2);
  }
  return lines;
}

std::string schedule_header_text(const Schedule& schedule) {
  char text[64];
  std::snprintf(text, sizeof text, "SAT SCHEDULE FOR %s - %2d", schedule.schedule_date.c_str(),
                schedule.schedule_mask);
  // The degree sign is a single CP437 byte, so the result is not valid UTF-8.
  return std::string(text) + '\xF8' + " MASK";
}

}  // namespace qx
