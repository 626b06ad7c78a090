// Screen 1, SAT STATUS: one stored almanac page at a time on the left (F2 shows the next valid
// page), the satellite visibility schedule on the right (F3 computes a new one), the receiver's
// almanac flags for PRN 1..32 at the bottom, and F8 writing the almanac report "almanac.dat".
#pragma once

#include <memory>

namespace qx::datadisp {

struct Context;
class Screen;

std::unique_ptr<Screen> make_sat_status_screen(Context& context);

}  // namespace qx::datadisp
