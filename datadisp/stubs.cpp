// Parts not built yet. Each part's own file replaces its stub here.
#include "context.h"
#include "log_config.h"

namespace qx::datadisp {

void log_config_load(Context&) {}

}  // namespace qx::datadisp
