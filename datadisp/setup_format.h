// "setup.dat" as bytes: the SetupValues that are kept (every field but the clock), little-endian
// and byte by byte in a fixed layout of 81 bytes, then the raw log name and the data log name,
// each on its own line:
//
//   0 latitude (double)   8 longitude (double)   16 ECEF X   20 ECEF Y   24 ECEF Z   28 northing
//   32 hemisphere ('N', 'S' or 0)   33 easting   37 altitude   (32-bit, signed)
//   41 zone   43 rates 81..84   51 PDOP cutoff   53 mask   55 store   57 minimum signal
//   59 velocity averaging   61 position format   63 datum   65 velocity format
//   67 velocity units   69 magnetic heading   71 mode   73 local offset   75 local time
//   77 dead reckoning   79 force altitude   (16-bit each)
//   81 raw log name '\n' data log name '\n'
//
// Pure: no files, no screen, so the fuzz build links it alone.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "setup_values.h"

namespace qx::datadisp {

inline constexpr std::size_t kSetupFixedBytes = 81;

std::vector<std::uint8_t> setup_file_bytes(const SetupValues& values);

// Reads a "setup.dat" image into `values`. A file shorter than the 81 bytes is damaged: false,
// and `values` stays as it was. Otherwise every kept field is replaced (the clock fields stay):
//  - each name is the first word of its line (so an empty raw log name stays empty), cut to
//    kLogNameMax characters; a missing line gives an empty name;
//  - a latitude or longitude that is not a finite number reads as 0;
//  - a hemisphere byte other than 'N' or 'S' reads as no hemisphere;
//  - option indices are kept as stored, even outside their tables (the screens show blanks).
bool parse_setup_file(std::span<const std::uint8_t> bytes, SetupValues& values);

}  // namespace qx::datadisp
