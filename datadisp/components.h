// The parts the program object is built from, one factory each, so every screen and the logs
// live in files of their own.
#pragma once

#include <memory>

#include "context.h"
#include "logs.h"
#include "screen.h"

namespace qx::datadisp {

std::unique_ptr<Screen> make_screen(int index, Context& context);
std::unique_ptr<Logs> make_logs(Context& context);
std::unique_ptr<TrafficIndicator> make_traffic_indicator(Context& context);

}  // namespace qx::datadisp
