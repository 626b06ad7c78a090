// The conversion of one raw log into the report and PVT tables.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>

#include "output_file.h"

namespace qx::rawconv {

struct ConvertResult {
  std::uint64_t epochs = 0;
  std::uint64_t frames = 0;       // valid frames of the receiver's output types
  std::uint64_t frame_bytes = 0;  // their bytes: the rest of bytes_read was skipped
  std::uint64_t bytes_read = 0;
  bool read_failed = false;   // the input could not be read to its end
  bool write_failed = false;  // an output write failed; the conversion stopped there
};

// What -v tells of a log besides its counts: the UTC span of its epochs and its gaps in time
// (the gap rule of tracks and plots), worked out only when asked for.
struct LogSpan {
  std::optional<std::int64_t> first_ms, last_ms;  // UTC of the first and last epoch with a time
  std::uint64_t gaps = 0;
};

// Called after each block of input with the bytes read and the epochs written so far.
using ProgressFn = std::function<void(std::uint64_t bytes_read, std::uint64_t epochs)>;

// The exports written beside the tables in the same pass, each when its file is given.
struct Exports {
  OutputFile* nmea = nullptr;  // the epochs' NMEA 0183 sentences
  OutputFile* gpx = nullptr;   // a GPX track of the epochs with a position
  std::string track_name;      // the GPX track's name (the log's file name)
  std::string creator;         // the GPX creator ("rawconv VERSION")
  // A date before this (UTC, ms) is a week rollover of the receiver and is moved forward in
  // the exports (week_rollover.h); none: dates as logged. The tables never change.
  std::optional<std::int64_t> week_floor_ms;
};

// Writes the report header, then one line to each file per epoch of `input`, read from its
// current position to its end, and the exports' text of each epoch. The files are left open (and
// buffered) for the caller to close. A failed write to any of them stops the conversion.
ConvertResult convert_log(std::FILE* input, OutputFile& report, OutputFile& pvt,
                          const ProgressFn& progress = {}, const Exports& exports = {},
                          LogSpan* span = nullptr);

}  // namespace qx::rawconv
