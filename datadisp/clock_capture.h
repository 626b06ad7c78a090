// capture_clock: the PC's date and time, less the local offset of the setup values, into the
// clock fields of SetupValues (what the setup screen shows and TimeInit sends).
#pragma once

namespace qx::datadisp {

struct Context;

void capture_clock(Context& context);

}  // namespace qx::datadisp
