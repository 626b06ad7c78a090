/*
 * Turns the figures of a log into text, as a fixed-width table row or a JSON object on one line.
 * The rows for a log and for the total go through the same row(), which keeps their columns
 * aligned, and both forms take their shares from percent_text(). SummaryTotal gathers the figures
 * log by log and must have been given every log before its row is made.
 */
#include "summary.h"

#include <cinttypes>
#include <cstdio>

#include "gpx.h"

namespace qx::rawarch {

namespace {

// The columns: times, counts, shares, gaps, damage, frames by type, and the log's name last,
// where a long name cannot shift the figures.
constexpr const char* kRowFormat =
    "%-20s %-20s %10s %8" PRIu64 " %6s %6s %5" PRIu64 " %8s %9" PRIu64 " %6" PRIu64 " %6" PRIu64
    " %3s %7" PRIu64 " %7" PRIu64 " %7" PRIu64 " %7" PRIu64 " %7" PRIu64 " %7" PRIu64 " %7" PRIu64
    " ";

std::string time_text(const std::optional<UtcTime>& t) { return t ? iso_utc(*t) : "-"; }

// The share in per cent with `format` ("%.1f"), or `none` of no whole.
std::string percent_text(std::uint64_t part, std::uint64_t whole, const char* format,
                         const char* none) {
  // Without this a log with no epochs would divide zero by zero. Otherwise 1 of 3 gives "33.3"
  // with "%.1f" and "33.33" with "%.2f".
  if (whole == 0) return none;
  char text[32];
  std::snprintf(text, sizeof text, format,
                100.0 * static_cast<double>(part) / static_cast<double>(whole));
  return text;
}

std::string share_text(std::uint64_t part, std::uint64_t whole) {
  return percent_text(part, whole, "%.1f", "-");
}

std::string seconds_text(std::int64_t ms) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", static_cast<double>(ms) / 1000.0);
  return text;
}

// The cut column comes as text because a log shows yes or no there and the total shows a count.
std::string row(std::string_view log, const LogFigures& f, const std::string& cut) {
  // A dash tells "no gap at all" from a measured length; 2500 ms is shown as 2.5.
  const std::string longest = f.gaps == 0 ? "-" : seconds_text(f.longest_gap_ms);
  const std::string name(log);
  // Holds the figures only. The name is appended at the return, so its length can neither overflow
  // nor cut the row.
  char text[512];
  // The arguments must keep the order and types of kRowFormat. Its widths are minimums, so a
  // larger figure pushes the rest of its row to the right rather than losing digits.
  std::snprintf(text, sizeof text, kRowFormat, time_text(f.first_utc).c_str(),
                time_text(f.last_utc).c_str(), std::to_string(f.bytes).c_str(), f.epochs,
                share_text(f.fixed, f.epochs).c_str(),
                share_text(f.dead_reckoning, f.epochs).c_str(), f.gaps, longest.c_str(),
                f.damaged_bytes, f.bad_checksum, f.bad_length, cut.c_str(), f.frames[0],
                f.frames[1], f.frames[2], f.frames[3], f.frames[4], f.frames[5], f.frames[6]);
  return text + name + "\n";
}

std::string json_time(const std::optional<UtcTime>& t) {
  // A bare null, without the quotes that a time gets.
  if (!t) return "null";
  std::string text(1, '"');
  text += iso_utc(*t);
  text += '"';
  return text;
}

std::string json_percent(std::uint64_t part, std::uint64_t whole) {
  return percent_text(part, whole, "%.2f", "null");
}

}  // namespace

void SummaryTotal::add(const LogFigures& log) {
  figures.add(log);
  ++logs;
  if (log.cut_end) ++cut_logs;
}

std::string iso_utc(const UtcTime& t) {
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02dZ", t.year, t.month, t.day, t.hour,
                t.minute, t.second);
  return text;
}

std::string summary_header() {
  // Spaced by hand to the widths in kRowFormat: the first column takes 20 characters and a space,
  // so LAST UTC starts at the 22nd. A changed width must be changed in both.
  return "FIRST UTC            LAST UTC                  BYTES   EPOCHS   FIX%    DR%  GAPS  "
         "LONGEST   DAMAGED BADSUM BADLEN CUT      81      82      83      84      85      86   "
         "OTHER LOG\n";
}

std::string summary_row(std::string_view log, const LogFigures& figures) {
  return row(log, figures, figures.cut_end ? "yes" : "no");
}

std::string summary_total_row(const SummaryTotal& total) {
  const std::string label = total.logs == 1 ? "total (1 log)"
                                            : "total (" + std::to_string(total.logs) + " logs)";
  return row(label, total.figures, std::to_string(total.cut_logs));
}

std::string summary_json(std::string_view log, const LogFigures& f) {
  std::string text = "{\"log\":\"" + json_escape(log) + "\"";
  // Both helpers put a comma before their key, so "log" has to be written first.
  const auto number = [&text](const char* key, std::uint64_t value) {
    text += ",\"" + std::string(key) + "\":" + std::to_string(value);
  };
  // The value goes in as it stands, so it must already be valid JSON: a number, null, true, false
  // or a quoted string.
  const auto raw = [&text](const char* key, const std::string& value) {
    text += ",\"" + std::string(key) + "\":" + value;
  };
  number("bytes", f.bytes);
  raw("first_utc", json_time(f.first_utc));
  raw("last_utc", json_time(f.last_utc));
  number("epochs", f.epochs);
  number("fix_epochs", f.fixed);
  raw("fix_percent", json_percent(f.fixed, f.epochs));
  number("dead_reckoning_epochs", f.dead_reckoning);
  raw("dead_reckoning_percent", json_percent(f.dead_reckoning, f.epochs));
  number("gaps", f.gaps);
  raw("longest_gap_s", f.gaps == 0 ? "null" : seconds_text(f.longest_gap_ms));
  number("damaged_bytes", f.damaged_bytes);
  number("bad_checksum_frames", f.bad_checksum);
  number("bad_length_headers", f.bad_length);
  raw("cut_end", f.cut_end ? "true" : "false");
  text += ",\"frames\":{";
  // Same order and length as LogFigures::frames, which the loop uses as its bound.
  static constexpr const char* kTypes[] = {"81", "82", "83", "84", "85", "86", "other"};
  for (std::size_t i = 0; i < f.frames.size(); ++i)
    text += (i == 0 ? "\"" : ",\"") + std::string(kTypes[i]) + "\":" + std::to_string(f.frames[i]);
  return text + "}}\n";
}

std::string json_escape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    // Where char is signed, a byte such as 0xC3 would be negative and pass for a control
    // character; unsigned it is 195.
    const auto c = static_cast<unsigned char>(text[i]);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
      ++i;
    } else if (c < 0x20) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04x", c);
      out += escape;
      ++i;
    } else if (const std::size_t length = nmea::utf8_char(text, i).length; length == 0) {
      // The three UTF-8 bytes of U+FFFD. Only one input byte is skipped, so valid text right after
      // a bad byte is kept.
      out += "\xEF\xBF\xBD";
      ++i;
    } else {
      out.append(text, i, length);
      i += length;
    }
  }
  return out;
}

}  // namespace qx::rawarch
