// The satellite visibility schedule: how many satellites stand above the mask at each quarter
// hour of one day (UTC hours), its grid texts for the satellite status screen and "sched.dat".
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "clock.h"
#include "observer.h"
#include "orbits.h"

namespace qx {

inline constexpr int kScheduleHours = 24;
inline constexpr int kScheduleEpochs = 96;          // 24 hours x minutes 0, 15, 30, 45
inline constexpr std::size_t kGridRowLength = 19;   // "HH/  :" and 13 blanks
inline constexpr std::size_t kScheduleDateMax = 9;  // characters of schedule_date
inline constexpr const char* kScheduleFileName = "sched.dat";

using ScheduleCounts = std::array<std::int16_t, kScheduleEpochs>;

struct Schedule {
  Schedule();  // hours only, no counts, empty date, mask 0
  // Grid row texts, one per UTC hour G; counts at offsets 7, 10, 13, 16 as "%2d ".
  std::array<std::string, kScheduleHours> grid_rows;
  std::string schedule_date;      // "%02d/%02d/%02d" (month, day, year - 1900), <= 9 chars
  std::int16_t schedule_mask = 0;  // degrees the counts were computed with
  bool ready = false;  // set by a finished computation; the screen clears it when it redraws
};

// The setup values the computation takes (initial position in degrees, mask angle in degrees).
// The local offset does not change the counts (the hours are GPS hours from midnight of the
// PC's date); it only labels the rows, so it goes to schedule_grid_lines at drawing time.
struct ScheduleSetup {
  double latitude = 0.0;
  double longitude = 0.0;
  std::int16_t mask_angle = 0;
};

enum class ScheduleResult { computed, write_failed };

// Called once per hour G = 0..23 before its epochs, with "Computing %c" and the next spinner
// character of "|/-\|/-\" (the screen writes it at row 10, column 48).
using ScheduleProgress = std::function<void(int hour, std::string_view computing_text)>;

// Loads "1032.alm" from `directory`, sets up the observer, takes the date from `clock` (the PC's
// date) and counts the satellites above the mask at the 96 epochs, then saves "sched.dat"
// (temporary name and rename). Only when that succeeded does `schedule` take the new counts,
// mask and date and set `ready`; on write_failed it keeps the previous schedule untouched and,
// when `cause` is given, sets it to why the save failed (file_io::replace_file's cause); on
// computed it clears it.
ScheduleResult compute_schedule(Schedule& schedule, const ScheduleSetup& setup, const Clock& clock,
                                const std::filesystem::path& directory,
                                const ScheduleProgress& progress = {},
                                std::error_code* cause = nullptr);

// The pure core: the count for each epoch of the day starting at `day_start` (GPS seconds),
// epoch i = hour * 4 + quarter. Calls `progress` once per hour when given.
ScheduleCounts schedule_counts(const OrbitTable& orbits, const Observer& observer, double day_start,
                               const ScheduleProgress& progress = {});

// Number of `ups` strictly greater than `sin_mask` (an elevation exactly at the mask is out).
int count_above_mask(std::span<const double> ups, double sin_mask);

// Writes the counts into the grid rows ("%2d "; a count that does not fit two characters,
// only possible from a damaged file, shows as "** ").
void set_grid_counts(Schedule& schedule, const ScheduleCounts& counts);
// Blanks the 12 count characters of every row (from offset 7).
void clear_schedule_grid(Schedule& schedule);

// "sched.dat": 96 signed 16-bit little-endian counts, the 16-bit mask, the date text and LF.
std::vector<std::uint8_t> encode_schedule_file(const ScheduleCounts& counts, std::int16_t mask,
                                               std::string_view date);
// Reads the bytes of a "sched.dat" into `schedule` (grid counts, mask, date: the first
// whitespace-delimited word after the mask, at most 9 characters, empty when there is none).
// A file too short to hold the counts and the mask is ignored: false, nothing changes.
bool parse_schedule(std::span<const std::uint8_t> bytes, Schedule& schedule);
// The same from "sched.dat" in `directory`; false (nothing changes) when it cannot be read.
bool load_schedule(Schedule& schedule, const std::filesystem::path& directory);

// The local hour shown beside UTC hour G: G + whole hours of local_offset (quarter hours,
// truncated toward zero), brought into 0..23.
int local_hour(int hour, int local_offset);

struct GridLine {
  int row = 0;     // 4 + G mod 12
  int column = 0;  // 40 for G = 0..11, 60 for G = 12..23
  std::string text;  // the row text with "%02d" of the local hour at offset 3
};
// What draw_schedule_grid puts on screen: the 24 rows with their local hours.
std::array<GridLine, kScheduleHours> schedule_grid_lines(const Schedule& schedule, int local_offset);

// "SAT SCHEDULE FOR %s - %2d" + degree sign (CP437 0xF8) + " MASK".
std::string schedule_header_text(const Schedule& schedule);

}  // namespace qx
