/*
 * Runs the receiver monitor's main loop and the start-up and closing around it. The constructor
 * wires windows, reader, logs, traffic indicator and screens through one shared Context, whose
 * screen_index and paused flag steer nearly every branch below. Frames travel from the port
 * through the reader to the logs, the shown screen and the decoder, while keys travel from the
 * window layer through poll_key to dispatch_key. Serial settings change in two stages: a pending
 * copy is compared with the one in use, and the port is reopened only between frames.
 */
#include "datadisp.h"

#include <utility>

#include "commands.h"
#include "components.h"
#include "config_menu.h"
#include "control_menu.h"
#include "file_io.h"
#include "log_config.h"
#include "port_io.h"
#include "setup_file.h"
#include "system_config.h"

namespace qx::datadisp {

namespace {

// Scan codes are the high byte of a key_read code whose low byte is zero. They lie above '1'..'6'
// (0x31..0x36), so dispatch_key can take either sort in one byte.
constexpr std::uint8_t kScanF1 = 0x3B, kScanF2 = 0x3C, kScanF3 = 0x3D, kScanF4 = 0x3E,
                       kScanF5 = 0x3F, kScanF6 = 0x40, kScanF7 = 0x41, kScanF8 = 0x42,
                       kScanF9 = 0x43, kScanF10 = 0x44;

constexpr std::uint8_t kPauseFill = 0xCD;  // the double frame line under "  F2/Resume  "

}  // namespace

int RunResult::status() const {
  switch (ending) {
    case Ending::fatal:
      return 1;
    case Ending::signal:
      // The shell's convention: signal 15 gives status 143.
      return 128 + signal;
    case Ending::exit:
      break;
  }
  return 0;
}

std::string RunResult::report() const {
  std::string text;
  for (const std::string& line : notices) text += "datadisp: " + line + '\n';
  for (const std::string& line : log_failures) text += "datadisp: " + line + '\n';
  text += fatal_report;
  return text;
}

void Datadisp::AlmanacStoreLink::store_almanac(std::span<const std::uint8_t> frame) {
  if (!context_.almanac.store_almanac(frame)) {
    save_failed(context_, kAlmanacFileName, context_.almanac.last_write_error());
  }
}

// windows_ and reader_ are declared before context_, which is built from them, so the member order
// in the class matters. The context's main, logs and traffic pointers are filled in before
// make_screen runs, so each screen starts with a complete context.
Datadisp::Datadisp(Console& console, SerialPort& port, const Clock& clock,
                   std::filesystem::path dir)
    : windows_(console),
      context_(windows_, port, reader_, clock, std::move(dir)),
      main_(context_),
      almanac_store_(context_),
      reply_(port) {
  context_.main = &main_;
  logs_ = make_logs(context_);
  context_.logs = logs_.get();
  traffic_ = make_traffic_indicator(context_);
  context_.traffic = traffic_.get();
  links_ = DecoderLinks{&almanac_store_, traffic_.get(), &reply_};
  for (int i = 0; i < kScreenCount; ++i) {
    screens_[static_cast<std::size_t>(i)] = make_screen(i, context_);
  }
}

// An exception that run() does not end the run with still closes the logs on its way out.
Datadisp::~Datadisp() {
  // A destructor must not let an exception out, or the program terminates; failure lines from the
  // logs are dropped on this path.
  try {
    close();
  } catch (...) {
  }
}

void Datadisp::use_logs(std::unique_ptr<Logs> logs) {
  logs_ = std::move(logs);
  context_.logs = logs_.get();
}

// Three places refer to the indicator: the owner, the context and the decoder links. All must
// change together, or a frame would be decoded through a destroyed object.
void Datadisp::use_traffic_indicator(std::unique_ptr<TrafficIndicator> traffic) {
  traffic_ = std::move(traffic);
  context_.traffic = traffic_.get();
  links_.traffic = traffic_.get();
}

void Datadisp::use_screen(int index, std::unique_ptr<Screen> screen) {
  screens_.at(static_cast<std::size_t>(index)) = std::move(screen);
}

void Datadisp::read_system_config() {
  // Only the first three bytes count; a shorter file or one out of range is taken as absent.
  const auto bytes = file_io::read_file(context_.file(kSystemConfigFileName), 3);
  std::optional<SystemConfig> config;
  if (bytes) config = parse_system_config(*bytes);
  if (config) {
    context_.config = *config;
  } else {
    // Without a usable file the defaults apply, except that the display mode follows the console:
    // 1 for monochrome, 0 otherwise.
    context_.config = SystemConfig{};
    context_.config.display_mode = windows_.monochrome() ? 1 : 0;
  }
}

void Datadisp::request_setup_record(std::uint8_t sub_type) {
  CommandFrame request = message_request(0x85, sub_type);
  send_and_check(context_, request);
}

void Datadisp::start() {
  windows_.screen_init();
  read_system_config();
  // Pending starts equal to the configuration in use, so the first pass does not reopen the port.
  context_.pending = context_.config;
  set_palette(context_.palette, context_.config.display_mode);
  load_setup_file(context_);
  log_config_load(context_);
  context_.screen_index = 0;
  context_.paused = false;
  current_screen().build();
  port_open(context_.port, context_.config.comm_port, baud_rate_of(context_.config.baud_index));
  context_.almanac.load_almanac_pages();
  load_schedule(context_.schedule, context_.dir);
  request_setup_record(0);
  request_setup_record(1);
  // The quiet time is counted from here, so a slow start-up does not count against the line.
  last_frame_ms_ = context_.clock.steady_ms();
}

void Datadisp::watch_line(bool got_frame) {
  const std::int64_t now = context_.clock.steady_ms();
  // A paused monitor reads nothing on purpose: its wait starts again when it resumes.
  if (got_frame || context_.paused) last_frame_ms_ = now;
  const bool quiet = now - last_frame_ms_ >= line_quiet_limit_ms(context_.state);
  // Only a change goes further, which keeps an idle loop from redrawing the status line on every
  // pass.
  if (quiet == context_.line_quiet) return;
  context_.line_quiet = quiet;
  if (context_.screen_index == 0 || context_.screen_index == 2) status_line_draw(context_);
}

bool Datadisp::poll_frame() {
  if (context_.paused) return false;
  if (frame_reader_poll(context_.port, reader_) == 0) return false;
  const std::span<const std::uint8_t> frame = reader_.frame();
  if (logs_->state(LogKind::raw) == LogState::on) logs_->write_frame(frame);
  Screen& shown = current_screen();
  shown.frame_received(frame);
  if (shown.shows_traffic()) traffic_->traffic_indicator_show(frame, TrafficDirection::received);
  decode_message(frame, context_.state, links_);
  if (context_.state.take_redraw()) {
    // The record is written before the refresh, so it pairs the newly decoded state with the texts
    // of the previous refresh. Swapping the two would change what the log holds.
    if (logs_->state(LogKind::data) == LogState::on) logs_->write_record();
    current_screen().refresh();
  }
  return true;
}

bool Datadisp::poll_key(bool& leave, bool& skip_baud) {
  if (windows_.key_ready() == 0) return false;
  const std::uint16_t key = windows_.key_read();
  const auto ch = static_cast<std::uint8_t>(key & 0xFF);
  std::uint8_t code = 0;
  if (ch == 0) {
    // F1 arrives as 0x3B00: the low byte is 0 and the code becomes 0x3B.
    code = static_cast<std::uint8_t>(key >> 8);
  } else if (ch >= '1' && ch <= '6') {
    // The index is set here and the screen is built later by dispatch_key; '3' gives index 2.
    // While paused the index must keep naming the screen that is still displayed.
    if (!context_.paused) context_.screen_index = ch - '1';
    code = ch;
  } else {
    skip_baud = true;
    return true;
  }
  leave = dispatch_key(code) == KeyResult::leave;
  return true;
}

void Datadisp::apply_pending_baud() {
  if (context_.pending.baud_index == context_.config.baud_index) return;
  // Closing now could cut off a command still being sent. The change stays pending and is tried
  // again on a later pass.
  if (!context_.port.tx_empty()) return;
  context_.port.close();
  // Updated before the reopen, which takes its rate from here; the two indices then match and
  // later passes return early.
  context_.config.baud_index = context_.pending.baud_index;
  port_open(context_.port, context_.config.comm_port, baud_rate_of(context_.config.baud_index));
  if (context_.screen_index == 0 || context_.screen_index == 2) status_line_draw(context_);
}

void Datadisp::wait_idle() {
  SerialPort& port = context_.port;
  Console& console = windows_.console();
  // Paused, the port's bytes stay unread and would wake the wait at once.
  if (context_.paused || port.poll_fd() < 0) {
    console.wait_for_input(-1, kIdleWaitMs);
  } else if (port.rx_empty()) {
    // Woken when the frame being read can be complete, not for every byte of it.
    port.set_wake_threshold(reader_.bytes_still_needed());
    console.wait_for_input(port.poll_fd(), kIdleWaitMs);
  }
  // Otherwise bytes are left after a rejected frame: the next pass reads them at once.
}

bool Datadisp::step() {
  const bool got_frame = poll_frame();
  watch_line(got_frame);
  bool leave = false;
  bool skip_baud = false;
  const bool got_key = poll_key(leave, skip_baud);
  if (leave) return false;
  if (!skip_baud) apply_pending_baud();
  // A pass that did some work goes round again at once, so waiting frames or keys are not held up
  // by the idle wait.
  if (!got_frame && !got_key) wait_idle();
  return true;
}

// Expects screen_index to be set already and the old screen's window to be the one window_close
// takes. Choosing the screen already shown rebuilds it.
void Datadisp::select_screen() {
  if (context_.paused) return;
  windows_.window_close();
  current_screen().build();
}

void Datadisp::toggle_pause() {
  const int index = context_.screen_index;
  if (!context_.paused) {
    context_.paused = true;
    // Fills columns 2 to 79 of row 25, leaving the cells at columns 1 and 80 as they are.
    windows_.fill_area(25, 2, 1, 78, context_.attr(3), kPauseFill);
    windows_.put_text_centered(25, 1, 80, context_.attr(3), "  F2/Resume  ");
  } else {
    context_.paused = false;
    windows_.put_text_centered(25, 1, 80, context_.attr(3), screen_key_bar(index));
  }
}

void Datadisp::controls() {
  const int pick = controls_menu(context_);
  // A port error is cleared before any command goes out, and also after Esc.
  if (context_.port.last_error() != 0) port_reset(context_.port, reader_);
  if (pick != kMenuEscape) control_dispatch(context_, pick);
}

void Datadisp::system_config() {
  system_config_menu(context_);
  apply_system_config(context_);
}

// The screens that have a use for each of the keys they handle themselves.
bool Datadisp::screen_has_key(std::uint16_t key) const {
  const int index = context_.screen_index;
  switch (key) {
    case key::kF2:
      // Screens 0 and 2 are left out because dispatch_key uses F2 there to pause and resume.
      return index == 1 || index >= 3;
    case key::kF3:
      return index != 4;
    case key::kF4:
      return index == 3 || index == 5;
    case key::kF8:
      return index == 1 || index == 3;
    default:
      return false;
  }
}

KeyResult Datadisp::dispatch_key(std::uint8_t code) {
  const bool paused = context_.paused;
  const int index = context_.screen_index;
  switch (code) {
    case '1':
    case '2':
    case '3':
    case '4':
    case '5':
    case '6':
      select_screen();  // does nothing while paused
      break;
    case kScanF1:
      if (!paused) controls();
      break;
    case kScanF2:
      // With a log running or in error, F2 does nothing on any screen. It is also the one key that
      // works during a pause, since it ends it.
      if (logs_->any_on_or_error()) break;
      if (index == 0 || index == 2) {
        toggle_pause();
      } else if (screen_has_key(key::kF2)) {
        current_screen().key(key::kF2);
      }
      break;
    case kScanF3:
    case kScanF4:
    case kScanF8: {
      // Puts the scan code back into key_read's form, 0x3D to 0x3D00, to match the key constants.
      const auto key = static_cast<std::uint16_t>(code << 8);
      if (!paused && screen_has_key(key)) current_screen().key(key);
      break;
    }
    case kScanF5:
      if (!paused && (index == 0 || index == 2)) logs_->toggle(LogKind::data);
      break;
    case kScanF6:
      if (!paused && (index == 0 || index == 2)) logs_->toggle(LogKind::raw);
      break;
    case kScanF7:
      if (!paused && index == 0 && !logs_->any_on()) system_config();
      break;
    case kScanF9:
      if (paused) break;
      // The remainder takes the last screen back to index 0.
      context_.screen_index = (index + 1) % kScreenCount;
      select_screen();
      break;
    case kScanF10:
      if (!paused) return KeyResult::leave;
      break;
    default:
      break;  // every other key does nothing in the loop
  }
  return KeyResult::go_on;
}

std::vector<std::string> Datadisp::close() {
  if (closed_) return {};
  // Set before the work, so if closing the logs throws, the destructor's call does not start it
  // again. Only the first call can return failure lines.
  closed_ = true;
  std::vector<std::string> failures = logs_->close_all();
  context_.port.close();
  while (windows_.open_windows() > 0) windows_.window_close();
  return failures;
}

RunResult Datadisp::run() {
  RunResult result;
  try {
    start();
    while (step()) {
    }
  } catch (const FatalError& error) {
    result.ending = RunResult::Ending::fatal;
    result.fatal_report = error.report();
  } catch (const SignalExit& signal) {
    result.ending = RunResult::Ending::signal;
    result.signal = signal.signal;
  }
  // Reached after F10 and after both caught exceptions alike. The notices are copied afterwards,
  // so one added during closing is still reported.
  result.log_failures = close();
  result.notices = context_.notices;
  return result;
}

}  // namespace qx::datadisp
