// Which class builds each screen, the logs and the traffic indicator.
#include "components.h"

#include "main_screen.h"
#include "screen_window.h"
#include "setup_copies_screen.h"
#include "setup_screen.h"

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

// Both logs stay OFF until the log writer is built.
class OffLogs final : public Logs {
 public:
  LogState state(LogKind) const override { return LogState::off; }
  void toggle(LogKind) override {}
  void write_frame(std::span<const std::uint8_t>) override {}
  void write_record() override {}
  void names_changed() override {}
  void device_error() override {}
  std::vector<std::string> close_all() override { return {}; }
};

class NoTraffic final : public TrafficIndicator {
 public:
  void traffic_indicator_show(std::span<const std::uint8_t>, TrafficDirection) override {}
};

}  // namespace

std::unique_ptr<Screen> make_screen(int index, Context& context) {
  if (index == 0) return make_main_data_screen(context);
  if (index == 3) return make_setup_screen(context);
  if (index == 4) return make_setup_copies_screen(context);
  return std::make_unique<PlaceholderScreen>(context, index);
}

std::unique_ptr<Logs> make_logs(Context&) { return std::make_unique<OffLogs>(); }

std::unique_ptr<TrafficIndicator> make_traffic_indicator(Context&) {
  return std::make_unique<NoTraffic>();
}

}  // namespace qx::datadisp
