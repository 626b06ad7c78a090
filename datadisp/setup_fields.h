// The 33 fields of the setup screen as data: place, kind, the SetupValues member each shows and
// edits, and its display format. Shared by the screen and its editor.
#pragma once

#include <cstdint>
#include <string>

#include "setup_screen.h"
#include "setup_values.h"

namespace qx::datadisp {

enum class SetupFieldKind : std::uint8_t {
  latitude, longitude, int32, int16, hemisphere, name, clock_date, clock_time, option,
  pdop_cutoff, local_offset
};

struct SetupField {
  SetupFieldPlace place;
  SetupFieldKind kind;
  const char* format = nullptr;  // int32, int16, hemisphere, the two scaled numbers
  std::int32_t SetupValues::*i32 = nullptr;
  std::int16_t SetupValues::*i16 = nullptr;
  std::uint16_t SetupValues::*index = nullptr;  // option fields
  std::string SetupValues::*text = nullptr;     // hemisphere and names
  SetupOption option = SetupOption::on_off;
};

const SetupField& setup_field(int index);

// The width handed to field_edit: 15 (14 characters) in the first two columns, 9 in the third
// (8 characters), whose echo and blanking must stay clear of the frame at column 80.
inline int setup_entry_width(const SetupField& field) { return field.place.column == 2 ? 9 : 15; }

}  // namespace qx::datadisp
