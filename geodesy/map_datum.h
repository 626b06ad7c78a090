// The receiver's map datums: names only. The host sends the index with the setup values and
// applies no datum transformation itself.
#pragma once

#include <array>
#include <string_view>

namespace qx {

inline constexpr int kMapDatumCount = 8;

// Each name is exactly ten characters, blank-padded, shown as it stands.
inline constexpr std::array<std::string_view, kMapDatumCount> kMapDatumNames = {
    "WGS-84    ", "NAD-27    ", "AUSTRALIAN", "EUROPE    ",
    "GT BRITAIN", "NAD-83    ", "ALASKAN   ", "TOKYO     "};

// The name of index 0..7; ten blanks for any other index (a damaged setup file).
std::string_view map_datum_name(int index);
// Stepping through the table with wrap-around: 7 -> 0 and 0 -> 7. Other indices go to 0.
int next_map_datum(int index);
int previous_map_datum(int index);

}  // namespace qx
