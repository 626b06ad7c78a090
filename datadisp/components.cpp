// Which class builds each screen, the logs and the traffic indicator.
#include "components.h"

#include "log_config_screen.h"
#include "log_writer.h"
#include "main_screen.h"
#include "raw_screen.h"
#include "sat_status_screen.h"
#include "screen_window.h"
#include "setup_copies_screen.h"
#include "setup_screen.h"
#include "traffic_indicator.h"

namespace qx::datadisp {

namespace {

// A screen whose own drawing has not been built yet: its window, title and key bar.
class PlaceholderScreen final : public Screen {
 public:
  PlaceholderScreen(Context& context, int index) : context_(context), index_(index) {}
  void build() override { open_screen_window(context_, index_); }
  bool shows_traffic() const override { return index_ >= 3; }

 private:
  Context& context_;
  int index_;
};

}  // namespace

std::unique_ptr<Screen> make_screen(int index, Context& context) {
  if (index == 0) return make_main_data_screen(context);
  if (index == 1) return make_sat_status_screen(context);
  if (index == 2) return make_raw_screen(context);
  if (index == 3) return make_setup_screen(context);
  if (index == 4) return make_setup_copies_screen(context);
  if (index == 5) return make_log_config_screen(context);
  return std::make_unique<PlaceholderScreen>(context, index);
}

std::unique_ptr<Logs> make_logs(Context& context) { return make_datadisp_logs(context); }

std::unique_ptr<TrafficIndicator> make_traffic_indicator(Context& context) {
  return make_screen_traffic_indicator(context);
}

}  // namespace qx::datadisp
