// Until the main data screen is built: status_line_draw only (context.cpp needs it).
#include "context.h"
#include "main_screen.h"

namespace qx::datadisp {

void status_line_draw(Context&) {}

}  // namespace qx::datadisp
