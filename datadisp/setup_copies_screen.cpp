/*
 * Shows two setup records side by side, with the same labels beside each. Building the screen and
 * F2 only send the requests; neither draws a value. The values appear in refresh, once the flag of
 * a record in the shared receiver state is non-zero, and drawing uses up that flag. Sub-type 0 or
 * 1 selects the flag, the record and the column alike.
 */
#include "setup_copies_screen.h"

#include <array>
#include <cstdio>
#include <string>

#include "context.h"
#include "screen.h"
#include "screen_window.h"
#include "setup_screen.h"

namespace qx::datadisp {

namespace {

constexpr int kFirstRow = 5;
constexpr int kValueArea = 10;  // the widest text, a datum name
constexpr std::array<int, 2> kValueCol = {25, 65};
constexpr std::array<int, 2> kLabelCol = {5, 45};

// The order must match record_texts, since labels and values are paired by index alone: "DATUM" is
// index 10 in both, so both land on row 5 + 10 = 15.
constexpr std::array<std::string_view, 18> kLabels = {
    "TYPE 81",         "TYPE 82",          "TYPE 83",         "TYPE 84",
    "PDOP CUTOFF",     "MASK ANGLE",       "MINIMUM SIGNAL",  "VELOCITY AVERAGING",
    "LOCAL OFFSET",    "POSITION FORMAT",  "DATUM",           "VELOCITY FORMAT",
    "VELOCITY UNITS",  "MODE",             "MAGNETIC HEADING", "LOCAL TIME",
    "DEAD RECKONING",  "FORCE ALTITUDE",
};

std::string number(unsigned value) {
  char text[16];
  // The longest int, with its sign, takes 11 characters; two blanks and the terminator make 14 of
  // the 16.
  std::snprintf(text, sizeof text, "%d  ", static_cast<int>(value));
  return text;
}

std::string fixed2(float value) {
  char text[64];
  // The largest float has 39 digits before the point, so sign, decimals, blanks and terminator
  // bring it to 46 of 64.
  std::snprintf(text, sizeof text, "%.2f  ", static_cast<double>(value));
  return text;
}

std::array<std::string, 18> record_texts(const SetupRecord& r) {
  using O = SetupOption;
  const auto opt = [](O option, unsigned index) { return std::string(setup_option_text(option, index)); };
  return {number(r.rate_81),
          number(r.rate_82),
          number(r.rate_83),
          number(r.rate_84),
          fixed2(r.pdop_cutoff),
          number(r.mask_angle),
          number(r.min_signal),
          number(r.velocity_averaging),
          fixed2(r.local_offset),
          opt(O::position_format, r.position_format),
          opt(O::datum, r.map_datum),
          opt(O::velocity_format, r.velocity_format),
          opt(O::velocity_units, r.velocity_units),
          opt(O::nav_mode, r.nav_mode),
          opt(O::on_off, r.magnetic_heading),
          opt(O::on_off, r.local_time),
          opt(O::on_off, r.dead_reckoning),
          opt(O::on_off, r.force_altitude)};
}

class SetupCopiesScreen final : public Screen {
 public:
  explicit SetupCopiesScreen(Context& context) : context_(context) {}

  void build() override {
    TextWindows& w = context_.windows;
    open_screen_window(context_, 4);
    w.put_text_centered(3, 1, 40, kKeepAttr, "NVRAM DEFAULTS");
    draw_labels(kLabelCol[0]);
    w.put_text_centered(3, 40, 80, kKeepAttr, "RAM DEFAULTS");
    draw_labels(kLabelCol[1]);
    // Cleared before the requests go out, so a record flagged before this build is not drawn as if
    // it answered them.
    context_.state.setup_updated = {0, 0};
    request_setup_records(context_);
  }

  void refresh() override {
    for (int sub_type = 0; sub_type < 2; ++sub_type) {
      // A reference, so that setting it to 0 clears the shared flag and the record is not redrawn
      // on every refresh.
      std::uint16_t& updated = context_.state.setup_updated[static_cast<std::size_t>(sub_type)];
      if (updated == 0) continue;
      updated = 0;
      show_setup_record(context_, context_.state.setup_record[static_cast<std::size_t>(sub_type)],
                        sub_type);
    }
  }

  bool shows_traffic() const override { return true; }

  void key(std::uint16_t code) override {
    if (code != key::kF2) return;
    // Blanking first keeps the old values from passing for the new answer; a column stays blank
    // until refresh finds its flag set.
    clear_setup_records(context_);
    request_setup_records(context_);
  }

 private:
  void draw_labels(int col) {
    for (std::size_t i = 0; i < kLabels.size(); ++i) {
      context_.windows.put_text(kFirstRow + static_cast<int>(i), col, context_.attr(3), kLabels[i]);
    }
  }

  Context& context_;
};

}  // namespace

void show_setup_record(Context& context, const SetupRecord& record, int sub_type) {
  // Any sub-type but 0 or 1 makes at() throw before anything is drawn.
  const int col = kValueCol.at(static_cast<std::size_t>(sub_type));
  const std::array<std::string, 18> texts = record_texts(record);
  for (std::size_t i = 0; i < texts.size(); ++i) {
    std::string text = texts[i];
    // Padding overwrites what a longer earlier text left behind: "5  " grows from 3 to 10
    // characters. A text already longer is not cut.
    if (text.size() < kValueArea) text.resize(kValueArea, ' ');
    context.windows.put_text(kFirstRow + static_cast<int>(i), col, kKeepAttr, text);
  }
}

void clear_setup_records(Context& context) {
  for (int col : kValueCol) {
    context.windows.fill_area(kFirstRow, col, 18, kValueArea, kKeepAttr, ' ');
  }
}

void request_setup_records(Context& context) {
  for (std::uint8_t sub_type : {std::uint8_t{0}, std::uint8_t{1}}) {
    CommandFrame frame = message_request(0x85, sub_type);
    send_and_check(context, frame);
  }
}

std::unique_ptr<Screen> make_setup_copies_screen(Context& context) {
  return std::make_unique<SetupCopiesScreen>(context);
}

}  // namespace qx::datadisp
