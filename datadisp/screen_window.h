// The full-screen window of screens 1 to 5: rows 1..25, columns 1..80, double frame, palette
// entry 3, the title centred on the top frame line, the key bar on row 25, the cursor hidden.
#pragma once

#include "context.h"

namespace qx::datadisp {

void open_screen_window(Context& context, int index);

}  // namespace qx::datadisp
