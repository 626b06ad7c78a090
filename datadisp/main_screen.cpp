// The main data screen: constant tables of labels and value fields, the formatting of every
// field from the receiver state, and the status line of row 2.
//
// Values the tables of the receiver's codes do not cover are shown, never looked up past a
// table:
//   - MODE above 8: "  Mode NNN  " with the mode number in three digits (as wide as the
//     table's texts);
//   - a velocity units index above 4 (bits 0..3 reach 15): "???" in SPEED, NED UNITS and the
//     data log's units;
//   - a channel state outside 0..4 and 0x81..0x84: "?HH " with the state in two hex digits;
//   - a port other than COM1/COM2 and a baud index outside 0..3 (a damaged configuration):
//     " COM? " and " ???? BAUD ".
// A text wider than its blank field is written whole; the window layer clips it at the screen
// edge, which is the window's edge here.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <string_view>

#include "clock_capture.h"
#include "context.h"
#include "logs.h"
#include "main_screen.h"
#include "position_text.h"
#include "screen.h"

namespace qx::datadisp {

namespace {

struct Label {
  int row, left, right;
  const char* text;
};

constexpr std::array<Label, 63> kLabels{{
    {3, 2, 16, " LAT "}, {3, 15, 30, " LON "}, {3, 29, 39, " SPEED "}, {3, 41, 51, " HEAD "},
    {3, 51, 59, " ALT "}, {3, 62, 70, " ER EST "}, {3, 71, 79, " SW VER "},
    {5, 4, 12, " ECEFX "}, {5, 16, 25, " ECEFY "}, {5, 28, 37, " ECEFZ "}, {5, 39, 48, " NORTH "},
    {5, 48, 56, " EAST "}, {5, 57, 65, " DOWN "}, {5, 66, 78, " NED UNITS "},
    {7, 3, 8, " ZONE "}, {7, 9, 19, " EASTING "}, {7, 21, 31, " NORTHING "}, {7, 32, 42, " PDOP "},
    {7, 42, 52, " HDOP "}, {7, 52, 62, " VDOP "}, {7, 62, 67, " FIX "}, {7, 69, 79, " FIX TIME "},
    {9, 3, 15, " LOC TIME "}, {9, 16, 28, " LOC DATE "}, {9, 29, 39, " UTC TIME "},
    {9, 41, 51, " UTC DATE "}, {9, 53, 59, " TIME "}, {9, 61, 67, " CORR "},
    {9, 68, 80, " UTC CORR "},
    {11, 3, 9, " > 5 "}, {11, 11, 17, " > 20 "}, {11, 19, 24, " DR "}, {11, 26, 35, " RTCM IN "},
    {11, 37, 47, " RTCM FIX "}, {11, 49, 58, " ALM AGE "}, {11, 61, 66, " WDT "},
    {11, 69, 78, " 1ST FIX "},
    {13, 3, 18, " MODE "}, {13, 20, 28, " SETUPS "}, {13, 30, 35, " OSC "},
    {13, 37, 45, " RAM CS "}, {13, 47, 57, " NVRAM CS "}, {13, 59, 68, " TCXO OS "},
    {13, 70, 79, " ABV MSK "},
    {15, 3, 15, " # FIX SATS "}, {15, 17, 66, " /---------------- SATS IN FIX ----------------\\ "},
    {15, 68, 80, " SATS TKD "},
    {17, 9, 16, " CH1 "}, {17, 16, 23, " CH2 "}, {17, 23, 30, " CH3 "}, {17, 30, 37, " CH4 "},
    {17, 37, 44, " CH5 "}, {17, 44, 51, " CH6 "}, {17, 51, 58, " CH7 "}, {17, 58, 65, " CH8 "},
    {17, 65, 72, " CH9 "}, {17, 72, 79, " CH10 "},
    {18, 3, 9, "  PRN "}, {19, 3, 9, "  SIG "}, {20, 3, 9, "   AZ "}, {21, 3, 9, "   EL "},
    {22, 3, 9, " ACCY "}, {23, 3, 9, " STAT "},
}};

// Positions in the value field table, in its drawing order.
enum Field : int {
  kLat, kLon, kSpeed, kHead, kAlt, kErEst, kSwVer,
  kEcefX, kEcefY, kEcefZ, kNorth, kEast, kDown, kNedUnits,
  kZone, kEasting, kNorthing, kPdop, kHdop, kVdop, kFix, kFixTime,
  kLocTime, kLocDate, kUtcTime, kUtcDate, kTime, kCorr, kUtcCorr,
  kOlder5, kOlder20, kDr, kRtcmIn, kRtcmFix, kAlmAge, kWdt, kFirstFix,
  kMode, kSetups, kOsc, kRamCs, kNvramCs, kTcxoOs, kAbvMsk,
  kFixSats, kSatsInFix, kSatsTkd = kSatsInFix + 10,
  // Channel k (0..9) holds six fields from kChannels + 6 k: PRN, SIG, AZ, EL, ACCY, STAT.
  kChannels,
  kFieldCount = kChannels + 6 * kChannelCount,
};
static_assert(kFieldCount == 116);

enum ChannelField : int { kPrn, kSig, kAz, kEl, kAccy, kStat };

constexpr int channel_field(int channel, ChannelField which) {
  return kChannels + 6 * channel + which;
}

struct FieldPlace {
  int row, left, right;
  const char* blank;  // erases the widest value the field shows
};

constexpr std::array<FieldPlace, kFieldCount> make_field_places() {
  std::array<FieldPlace, kFieldCount> places{{
      {4, 2, 16, "     .     "}, {4, 14, 29, "      .     "}, {4, 30, 39, "           "},
      {4, 42, 49, "         "}, {4, 51, 60, "          "}, {4, 62, 70, "        "},
      {4, 71, 78, "      "},
      {6, 4, 14, "          "}, {6, 16, 26, "          "}, {6, 28, 38, "          "},
      {6, 40, 47, "       "}, {6, 49, 56, "       "}, {6, 58, 65, "       "}, {6, 70, 75, "     "},
      {8, 3, 8, "    "}, {8, 10, 19, "         "}, {8, 21, 32, "           "},
      {8, 33, 41, "        "}, {8, 43, 51, "        "}, {8, 53, 61, "        "},
      {8, 63, 67, "    "}, {8, 68, 80, "   :  :   "},
      {10, 4, 14, "   :  :   "}, {10, 17, 27, "   /  /   "}, {10, 29, 39, "   :  :   "},
      {10, 41, 51, "   /  /   "}, {10, 51, 61, "      "}, {10, 59, 69, "       "},
      {10, 68, 78, "     "},
      {12, 3, 9, "     "}, {12, 11, 17, "     "}, {12, 19, 24, "     "}, {12, 28, 32, "     "},
      {12, 39, 44, "     "}, {12, 52, 56, "    "}, {12, 60, 67, "       "}, {12, 70, 77, "     "},
      {14, 3, 18, "              "}, {14, 20, 27, "       "}, {14, 30, 35, "     "},
      {14, 39, 43, "      "}, {14, 50, 55, "      "}, {14, 61, 66, "      "}, {14, 70, 80, "    "},
      {16, 3, 15, "    "},
  }};
  for (int k = 0; k < 10; ++k) places[kSatsInFix + k] = {16, 17 + 5 * k, 21 + 5 * k, "    "};
  places[kSatsTkd] = {16, 68, 80, "    "};
  constexpr std::array<const char*, 6> kChannelBlanks{"    ", "     ", "     ",
                                                      "    ", "     ", "      "};
  for (int k = 0; k < kChannelCount; ++k) {
    for (int f = kPrn; f <= kStat; ++f) {
      // Channel k + 1 spans columns 2 + 7 (k + 1) .. 9 + 7 (k + 1), one row per field.
      places[channel_field(k, ChannelField(f))] = {18 + f, 9 + 7 * k, 16 + 7 * k,
                                                   kChannelBlanks[f]};
    }
  }
  return places;
}

constexpr std::array<FieldPlace, kFieldCount> kFieldPlaces = make_field_places();

constexpr const char* kUnitsBlank = "     ";
constexpr const char* kHeadingBlank = "  ";

constexpr std::array<const char*, 5> kUnitsTexts{"K/H", "M/H", "KTS", "M/S", "F/S"};
constexpr const char* kUnknownUnits = "???";

constexpr std::array<const char*, 9> kModeTexts{
    " Sky Search ", " Searching  ", " Ephemeris  ", "  2D Fixes  ", "  3D Fixes  ",
    "2D DR Fixes ", "3D DR Fixes ", "< 3 Sats Up ", "Sats Blocked"};

constexpr std::array<const char*, 4> kBaudTexts{" 1200 BAUD ", " 2400 BAUD ", " 4800 BAUD ",
                                                " 9600 BAUD "};

// The channel state codes: 0..4, and the same four tracking states with bit 7 set.
const char* channel_state_text(unsigned state) {
  switch (state) {
    case 0x00: return "IDLE";
    case 0x01: return "S-NE";
    case 0x02: return "B-NE";
    case 0x03: return "T-NE";
    case 0x04: return "R-NE";
    case 0x81: return "S-E ";
    case 0x82: return "B-E ";
    case 0x83: return "T-E ";
    case 0x84: return "R-E ";
    default: return nullptr;
  }
}

[[gnu::format(printf, 2, 3)]] void set(std::string& out, const char* format, ...) {
  char text[64];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  out = text;
}

const char* yes_no(unsigned flag) { return flag != 0 ? " YES " : "  NO "; }

}  // namespace

struct MainScreen::Fields {
  std::array<std::string, kFieldCount> text;
  std::string units = kUnitsBlank;
  const char* heading = kHeadingBlank;  // one of three fixed texts: blank, "T" or "M"

  Fields() { blank(); }
  void blank() {
    for (int i = 0; i < kFieldCount; ++i) text[i] = kFieldPlaces[i].blank;
    units = kUnitsBlank;
    heading = kHeadingBlank;
  }
};

MainScreen::MainScreen(Context& context) : context_(context), fields_(new Fields) {}
MainScreen::~MainScreen() { delete fields_; }

void MainScreen::draw(bool blank_first) {
  TextWindows& windows = context_.windows;
  windows.window_open(1, 1, 25, 80, context_.attr(1), context_.attr(2), 2, 0);
  windows.cursor_visible(false);
  windows.window_title(4, 11, context_.attr(2), screen_title(0));
  windows.put_text_centered(25, 1, 80, context_.attr(2), screen_key_bar(0));
  for (const Label& label : kLabels) {
    windows.put_text_centered(label.row, label.left, label.right, context_.attr(2), label.text);
  }
  status_line_draw(context_);
  if (blank_first) clear_fields();
  show_fields();
}

namespace {

// Position fields by position format (output_format bits 5 and 6).
void format_position(const PositionFix& p, std::array<std::string, kFieldCount>& f) {
  const int format = (p.output_format >> 5) & 3;
  if (format == 0 || format == 1) {
    // Below 99999 only: the receiver marks an unknown altitude that way.
    if (p.position_c < 99999) {
      set(f[kAlt], format == 0 ? "% 06ld M" : "% 06ld F", static_cast<long>(p.position_c));
    }
    const DegMinHund split = split_degrees(p.position_a * 1e-7, p.position_b * 1e-7);
    f[kLat] = latitude_text(split);
    f[kLon] = longitude_text(split);
  } else if (format == 2) {
    set(f[kEcefX], "% 08ld", static_cast<long>(p.position_a));
    set(f[kEcefY], "% 08ld", static_cast<long>(p.position_b));
    set(f[kEcefZ], "% 08ld", static_cast<long>(p.position_c));
  } else {
    set(f[kNorthing], "%ld %s", static_cast<long>(p.position_a), p.utm_south != 0 ? "S" : "N");
    set(f[kEasting], "%ld", static_cast<long>(p.position_b));
    if (p.utm_altitude < 32000) set(f[kAlt], "% 06d M", static_cast<int>(p.utm_altitude));
    set(f[kZone], "%02d", static_cast<int>(p.utm_zone));
  }
}

// Velocity fields by velocity format (output_format bit 4).
void format_velocity(const PositionFix& p, const std::string& units, const char* heading,
                     std::array<std::string, kFieldCount>& f) {
  if ((p.output_format & 0x10) == 0) {
    set(f[kSpeed], "%05.1f %s", p.velocity_a * 0.1, units.c_str());
    set(f[kHead], "%05.1f %s", p.velocity_b * 0.01, heading);
  } else {
    set(f[kNorth], "% 05d", static_cast<int>(velocity_signed(p.velocity_a)));
    set(f[kEast], "% 05d", static_cast<int>(velocity_signed(p.velocity_b)));
    set(f[kDown], "% 05d", static_cast<int>(p.velocity_c));
    set(f[kNedUnits], "%s", units.c_str());
  }
}

// The fix time of week as hours, minutes and seconds of its day; the day count is dropped.
void format_fix_time(double t, std::string& out) {
  if (t == 0.0) return;
  const double days = std::trunc(t / 86400.0);
  t -= days * 86400.0;
  const double hours = std::trunc(t / 3600.0);
  t -= hours * 3600.0;
  const double minutes = std::trunc(t / 60.0);
  const double seconds = std::trunc(t - minutes * 60.0);
  set(out, "%02d:%02d:%02d", static_cast<int>(hours), static_cast<int>(minutes),
      static_cast<int>(seconds));
}

}  // namespace

void MainScreen::update() {
  const ReceiverState& state = context_.state;
  const PositionFix& p = state.position_fix;
  const TimeDate& td = state.time_date;
  const TrackingStatus& ts = state.tracking_status;
  const ReceiverHealth& h = state.receiver_health;
  auto& f = fields_->text;

  const unsigned units = p.output_format & 0x0F;
  fields_->units = units < kUnitsTexts.size() ? kUnitsTexts[units] : kUnknownUnits;
  fields_->heading = state.setup_in_use().magnetic_heading != 0 ? "M" : "T";

  // Bit 7 set: the position and velocity fields stand.
  if ((p.output_format & 0x80) == 0) {
    format_position(p, f);
    format_velocity(p, fields_->units, fields_->heading, f);
  }

  f[kDr] = yes_no(p.dr_fix);
  f[kTime] = td.time_from_receiver != 0 ? " RCVR " : " SATS ";
  f[kCorr] = td.correction_old != 0 ? " >1MIN " : " <1MIN ";
  f[kUtcCorr] = td.no_utc_correction != 0 ? " NO  " : " YES ";

  // All ten PRNs, whatever the count says.
  set(f[kFixSats], "%02d", static_cast<int>(p.fix_sat_count));
  for (int k = 0; k < 10; ++k) set(f[kSatsInFix + k], "%02d", static_cast<int>(p.fix_sat_prn[k]));

  set(f[kPdop], "%06.2f", static_cast<double>(p.pdop));
  set(f[kHdop], "%06.2f", static_cast<double>(p.hdop));
  set(f[kVdop], "%06.2f", static_cast<double>(p.vdop));

  // The error estimate is unsigned: 9999 and everything above it keep the previous text.
  if (p.error_estimate < 9999) set(f[kErEst], "%04d M", static_cast<int>(p.error_estimate));

  f[kFix] = p.fix_2d != 0 ? "2D" : "3D";
  f[kOlder5] = yes_no(p.fix_older_5s);
  f[kOlder20] = yes_no(p.fix_older_20s);
  f[kRtcmIn] = yes_no(h.rtcm_input);
  f[kRtcmFix] = yes_no(p.rtcm_fix);
  set(f[kAlmAge], "%02d", static_cast<int>(h.almanac_age));
  f[kWdt] = h.watchdog_fired != 0 ? "FIRED" : " SET ";
  f[kFirstFix] = h.no_first_fix != 0 ? " NO  " : " YES ";
  set(f[kTcxoOs], "% 04d", static_cast<int>(h.tcxo_offset));
  if (h.receiver_mode < kModeTexts.size()) {
    f[kMode] = kModeTexts[h.receiver_mode];
  } else {
    set(f[kMode], "  Mode %03u  ", static_cast<unsigned>(h.receiver_mode));
  }
  f[kSetups] = h.nvram_setups != 0 ? "NVRAM" : " RAM ";
  f[kOsc] = h.oscillator_off != 0 ? "OFF" : " OK";
  f[kRamCs] = h.ram_checksum_fail != 0 ? " FAIL " : "  OK  ";
  f[kNvramCs] = h.nvram_checksum_fail != 0 ? " FAIL " : "  OK  ";
  set(f[kAbvMsk], "%02d", static_cast<int>(ts.sats_above_mask));
  set(f[kSatsTkd], "%02d", static_cast<int>(ts.sats_tracked));
  set(f[kSwVer], "%d.%d", static_cast<int>(h.sw_version_major),
      static_cast<int>(h.sw_version_minor));

  for (int k = 0; k < kChannelCount; ++k) {
    const ChannelStatus& ch = ts.channel[k];
    set(f[channel_field(k, kPrn)], "%02d", static_cast<int>(ch.prn));
    set(f[channel_field(k, kSig)], "%03d", static_cast<int>(ch.signal));
    // The stored single-precision degrees, truncated: byte 255 is 357.0, byte 45 is 63.0.
    set(f[channel_field(k, kAz)], "%03d", static_cast<int>(ch.azimuth));
    set(f[channel_field(k, kEl)], "%02d", static_cast<int>(ch.elevation));
    set(f[channel_field(k, kAccy)], "%03d", static_cast<int>(ch.accuracy));
    if (const char* text = channel_state_text(ch.channel_state)) {
      f[channel_field(k, kStat)] = text;
    } else {
      set(f[channel_field(k, kStat)], "?%02X ", static_cast<unsigned>(ch.channel_state & 0xFF));
    }
  }

  format_fix_time(p.fix_tow, f[kFixTime]);

  // A year of 0 means no date is known; time kinds other than UTC and local are not shown.
  if (td.year != 0 && (td.time_kind == 1 || td.time_kind == 2)) {
    const bool utc = td.time_kind == 1;
    set(f[utc ? kUtcTime : kLocTime], "%02d:%02d:%02d", static_cast<int>(td.hour),
        static_cast<int>(td.minute), static_cast<int>(td.second));
    set(f[utc ? kUtcDate : kLocDate], "%02d/%02d/%02d", static_cast<int>(td.month),
        static_cast<int>(td.day), static_cast<int>(td.year) - 1900);
  }
}

void MainScreen::show_fields() {
  TextWindows& windows = context_.windows;
  const int attr = context_.attr(3);
  for (int i = 0; i < kFieldCount; ++i) {
    const FieldPlace& place = kFieldPlaces[i];
    windows.put_text_centered(place.row, place.left, place.right, attr, fields_->text[i]);
  }
}

void MainScreen::clear_fields() { fields_->blank(); }

const std::string& MainScreen::fix_time() const { return fields_->text[kFixTime]; }
const std::string& MainScreen::utc_time() const { return fields_->text[kUtcTime]; }
const std::string& MainScreen::fix() const { return fields_->text[kFix]; }
const std::string& MainScreen::mode() const { return fields_->text[kMode]; }
const std::string& MainScreen::older_5s() const { return fields_->text[kOlder5]; }
const std::string& MainScreen::older_20s() const { return fields_->text[kOlder20]; }
const std::string& MainScreen::rtcm_in() const { return fields_->text[kRtcmIn]; }
const std::string& MainScreen::rtcm_fix() const { return fields_->text[kRtcmFix]; }
const std::string& MainScreen::dr() const { return fields_->text[kDr]; }
const std::string& MainScreen::stat(int channel) const {
  if (channel < 0 || channel >= kChannelCount) throw std::out_of_range("no such channel");
  return fields_->text[channel_field(channel, kStat)];
}
const std::string& MainScreen::units() const { return fields_->units; }
const std::string& MainScreen::field(int index) const {
  return fields_->text.at(static_cast<std::size_t>(index));
}

std::int64_t line_quiet_limit_ms(const ReceiverState& state) {
  const SetupRecord& in_use = state.setup_in_use();
  const std::uint16_t longest =
      std::max({in_use.rate_81, in_use.rate_82, in_use.rate_83, in_use.rate_84});
  return std::max<std::int64_t>(3000, std::int64_t{2000} * longest);
}

void status_line_draw(Context& context) {
  TextWindows& windows = context.windows;
  // Screen 2 has a palette entry of its own; the other screens take the main screen's.
  windows.fill_area(2, 2, 1, 78, context.attr(context.screen_index == 2 ? 4 : 1), ' ');
  const int attr = context.attr(6);
  std::string text;
  const std::string data_state(log_state_text(context.logs->state(LogKind::data)));
  const std::string raw_state(log_state_text(context.logs->state(LogKind::raw)));
  set(text, " DATA%s", data_state.c_str());
  windows.put_text(2, 4, attr, text);
  set(text, " RAW%s", raw_state.c_str());
  windows.put_text(2, 25, attr, text);
  const unsigned port = context.config.comm_port;
  // A quiet line: light red (monochrome: the usual look) on the text's own background, blinking.
  const int port_attr = !context.line_quiet            ? attr
                        : context.config.display_mode == 1 ? attr | kBlinkBit
                                                       : (attr & 0x70) | kLightRed | kBlinkBit;
  windows.put_text(2, 45, port_attr, port == 0 ? " COM1 " : port == 1 ? " COM2 " : " COM? ");
  const unsigned baud = context.config.baud_index;
  windows.put_text(2, 56, attr, baud < kBaudTexts.size() ? kBaudTexts[baud] : " ???? BAUD ");
}

namespace {

// Screen 0 as the program selects it.
class MainDataScreen final : public Screen {
 public:
  explicit MainDataScreen(Context& context) : context_(context) {}
  void build() override { context_.main->draw(true); }
  void refresh() override {
    context_.main->update();
    context_.main->show_fields();
    capture_clock(context_);
  }
  void key(std::uint16_t code) override {
    if (code != qx::key::kF3) return;
    context_.port.flush_rx();
    context_.main->clear_fields();
    context_.main->show_fields();
  }

 private:
  Context& context_;
};

}  // namespace

std::unique_ptr<Screen> make_main_data_screen(Context& context) {
  return std::make_unique<MainDataScreen>(context);
}

}  // namespace qx::datadisp
