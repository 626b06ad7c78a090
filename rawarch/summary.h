// The summary's text: a table of one row per log and a total row, or one JSON object per line
// and log. The figures and their units are those of LogFigures; the man page names the columns
// and keys.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "log_scan.h"

namespace qx::rawarch {

// The logs of a summary added up.
struct SummaryTotal {
  LogFigures figures;
  std::uint64_t logs = 0;
  std::uint64_t cut_logs = 0;  // logs that end inside a frame
  void add(const LogFigures& log);
};

std::string summary_header();
std::string summary_row(std::string_view log, const LogFigures& figures);
std::string summary_total_row(const SummaryTotal& total);

// {"log": ..., ...} and a line end.
std::string summary_json(std::string_view log, const LogFigures& figures);

// Text as a JSON string's contents: quotes, backslashes and control characters escaped, bytes
// that are not UTF-8 as U+FFFD.
std::string json_escape(std::string_view text);

// "2026-03-01T12:00:00Z".
std::string iso_utc(const UtcTime& t);

}  // namespace qx::rawarch
