// Parts not built yet. Each part's own file replaces its stub here.
#include "context.h"

namespace qx::datadisp {

}  // namespace qx::datadisp
