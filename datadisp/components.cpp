// Which class builds each screen, the logs and the traffic indicator.
#include "components.h"

#include <stdexcept>
#include <string>

#include "log_config_screen.h"
#include "log_writer.h"
#include "main_screen.h"
#include "raw_screen.h"
#include "sat_status_screen.h"
#include "setup_copies_screen.h"
#include "setup_screen.h"
#include "traffic_indicator.h"

namespace qx::datadisp {

// The index is one less than the screen number in the help text: screen 4, the setup values, is
// index 3. Other code compares context.screen_index with these numbers, so the order is fixed.
std::unique_ptr<Screen> make_screen(int index, Context& context) {
  switch (index) {
    case 0:
      return make_main_data_screen(context);
    case 1:
      return make_sat_status_screen(context);
    case 2:
      return make_raw_screen(context);
    case 3:
      return make_setup_screen(context);
    case 4:
      return make_setup_copies_screen(context);
    case 5:
      return make_log_config_screen(context);
    default:
      throw std::out_of_range("no screen " + std::to_string(index));
  }
}

std::unique_ptr<Logs> make_logs(Context& context) { return make_datadisp_logs(context); }

// The caller owns the result. Context holds only a plain pointer to the indicator, so the object
// has to outlive its use there.
std::unique_ptr<TrafficIndicator> make_traffic_indicator(Context& context) {
  return make_screen_traffic_indicator(context);
}

}  // namespace qx::datadisp
