#include "sat_status_screen.h"

#include <array>
#include <string>
#include <string_view>
#include <system_error>

#include "clock_capture.h"
#include "context.h"
#include "port_io.h"
#include "screen.h"
#include "screen_window.h"
#include "signals.h"

namespace qx::datadisp {

namespace {

constexpr std::array<std::string_view, 12> kPageLabels{
    "SATELLITE PRN    = ", "WEEK NUMBER      = ", "TIME OF APP      = ",
    "ECCENTRICITY     = ", "SEMI-MAJOR AXIS  = ", "MEAN ANOMALY     = ",
    "INCL ANGLE       = ", "RIGHT ASCENSION  = ", "RATE OF RT ASCN  = ",
    "ARG OF PERIGEE   = ", "AF0 CLOCK TERM   = ", "AF1 CLOCK TERM   = ",
};
constexpr int kPageFirstRow = 4;
constexpr int kPageValueCol = 22;

struct FixedText {
  int row;
  int col;
  std::string_view text;
};
constexpr std::array<FixedText, 7> kFixedTexts{{
    {3, 40, " G  L  00 15 30 45   G  L  00 15 30 45"},
    {17, 20, "  1  2  3  4  5  6  7  8  9 10 11 12 13 14 15 16 "},
    {17, 3, "SATELLITE # -> "},
    {19, 6, "ALMANAC "},
    {21, 20, " 17 18 19 20 21 22 23 24 25 26 27 28 29 30 31 32 "},
    {21, 3, "SATELLITE # -> "},
    {23, 6, "ALMANAC "},
}};

constexpr int kSpinnerRow = 10, kSpinnerCol = 48;

class SatStatusScreen final : public Screen {
 public:
  explicit SatStatusScreen(Context& context) : context_(context) {}

  // sat_status_screen_draw.
  void build() override {
    TextWindows& w = context_.windows;
    open_screen_window(context_, 1);
    w.put_text_centered(2, 1, 39, kKeepAttr, " VALID ALMANAC PAGES ");
    for (std::size_t i = 0; i < kPageLabels.size(); ++i) {
      w.put_text(kPageFirstRow + static_cast<int>(i), 3, kKeepAttr, kPageLabels[i]);
    }
    draw_header(context_.schedule);
    for (const FixedText& t : kFixedTexts) w.put_text(t.row, t.col, kKeepAttr, t.text);
    draw_grid(context_.schedule);
    almanac_flags_draw();
    context_.almanac.restart_page_cycle();
    if (context_.almanac.valid_page_count() != 0) show_almanac_page();
  }

  // sat_status_screen_refresh, then the clock capture of every redraw of this screen.
  void refresh() override {
    if (context_.schedule.ready) {
      context_.schedule.ready = false;
      draw_header(context_.schedule);
      draw_grid(context_.schedule);
    }
    almanac_flags_draw();
    capture_clock(context_);
  }

  void key(std::uint16_t code) override {
    switch (code) {
      case key::kF2:
        if (context_.almanac.valid_page_count() != 0) show_almanac_page();
        break;
      case key::kF3:
        compute();
        break;
      case key::kF8:
        if (!context_.almanac.write_almanac_report()) {
          save_failed(context_, kAlmanacReportName, context_.almanac.last_write_error());
        }
        break;
      default:
        break;
    }
  }

 private:
  void draw_header(const Schedule& schedule) {
    context_.windows.put_text_centered(2, 40, 80, kKeepAttr, schedule_header_text(schedule));
  }

  void draw_grid(const Schedule& schedule) {
    for (const GridLine& line : schedule_grid_lines(schedule, context_.setup.local_offset)) {
      context_.windows.put_text(line.row, line.column, kKeepAttr, line.text);
    }
  }

  // One flag under the last digit of each satellite number; a blank where the receiver has
  // sent none yet.
  void almanac_flags_draw() {
    const std::string& flags = context_.state.tracking_status.almanac_flag_text;
    for (int k = 1; k <= kPrnCount; ++k) {
      const std::size_t i = static_cast<std::size_t>(k - 1);
      const auto ch = static_cast<std::uint8_t>(i < flags.size() ? flags[i] : ' ');
      const int row = k <= 16 ? 19 : 23;
      const int col = 22 + 3 * ((k - 1) % 16);
      context_.windows.fill_area(row, col, 1, 1, kKeepAttr, ch);
    }
  }

  // show_almanac_page: the next valid page from the page cycle.
  void show_almanac_page() {
    const std::optional<int> index = context_.almanac.next_valid_page();
    if (!index) return;
    const auto texts = almanac_page_texts(context_.almanac.page(*index), *index + 1);
    for (std::size_t i = 0; i < texts.size(); ++i) {
      context_.windows.put_text(kPageFirstRow + static_cast<int>(i), kPageValueCol, kKeepAttr,
                                texts[i]);
    }
  }

  // F3: the grid is blanked (a copy, so the schedule stays whole should the save fail), then
  // the new schedule is computed with the spinner turning once an hour. A computed schedule is
  // drawn at the next refresh (its ready flag); one that could not be saved leaves the old
  // counts, drawn again at once.
  void compute() {
    TextWindows& w = context_.windows;
    Schedule blank = context_.schedule;
    clear_schedule_grid(blank);
    draw_grid(blank);
    const ScheduleProgress progress = [&w](int, std::string_view text) {
      w.put_text(kSpinnerRow, kSpinnerCol, kKeepAttr, text);
      w.console().refresh();
      check_signal();
    };
    const ScheduleSetup setup{context_.setup.init_latitude, context_.setup.init_longitude,
                              context_.setup.mask_angle};
    std::error_code cause;
    const ScheduleResult result = compute_schedule(context_.schedule, setup, context_.clock,
                                                   context_.dir, progress, &cause);
    if (result == ScheduleResult::computed) {
      w.put_text(kSpinnerRow, kSpinnerCol, kKeepAttr, "           ");
    } else {
      // The failure first (on this screen the status line takes row 2), then the old header
      // and counts again over it.
      save_failed(context_, kScheduleFileName, cause);
      draw_header(context_.schedule);
      draw_grid(context_.schedule);
    }
    if (context_.port.last_error() != 0) port_reset(context_.port, context_.reader);
  }

  Context& context_;
};

}  // namespace

std::unique_ptr<Screen> make_sat_status_screen(Context& context) {
  return std::make_unique<SatStatusScreen>(context);
}

}  // namespace qx::datadisp
