// "setup.dat": SetupValues on disk.
#pragma once

namespace qx::datadisp {

struct Context;

inline constexpr const char* kSetupFileName = "setup.dat";

// At start-up and on F4: a missing or damaged file leaves the values as they are.
void load_setup_file(Context& context);
// F3 on the setup screen.
void save_setup_file(Context& context);

}  // namespace qx::datadisp
