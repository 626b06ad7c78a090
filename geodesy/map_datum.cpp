/*
 * Both steps and the name lookup share one range check, so a damaged index never reaches the
 * array.
 */
#include "map_datum.h"

namespace qx {
namespace {
bool in_table(int index) { return index >= 0 && index < kMapDatumCount; }
}  // namespace

std::string_view map_datum_name(int index) {
  return in_table(index) ? kMapDatumNames[static_cast<std::size_t>(index)] : std::string_view("          ");
}

int next_map_datum(int index) { return in_table(index) ? (index + 1) % kMapDatumCount : 0; }

// Adding the count first keeps the dividend from going negative: 0 gives (0 + 8 - 1) % 8 = 7.
int previous_map_datum(int index) {
  return in_table(index) ? (index + kMapDatumCount - 1) % kMapDatumCount : 0;
}

}  // namespace qx
