// Parts not built yet. Each part's own file replaces its stub here.
#include "clock_capture.h"
#include "context.h"
#include "control_menu.h"
#include "log_config.h"
#include "setup_file.h"

namespace qx::datadisp {

void capture_clock(Context&) {}
void load_setup_file(Context&) {}
void save_setup_file(Context&) {}
int controls_menu(Context&) { return kMenuEscape; }
void control_dispatch(Context&, int) {}
void log_config_load(Context&) {}

}  // namespace qx::datadisp
