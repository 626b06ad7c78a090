#include "daemon.h"

#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "commands.h"
#include "epoch_pairing.h"
#include "port_io.h"
#include "frame.h"
#include "week_rollover.h"

namespace qx::qxd {
namespace {

constexpr std::uint8_t kAnnounceType = 0x01;  // the receiver's "setup record changed" frame
// ByteView read in one pass at most, so the outputs are served even on an endless stream.
constexpr int kPassBudget = 64 * 1024;
constexpr std::size_t kHeaderBytes = 4;  // "$$" and the length

int clamp_ms(std::chrono::steady_clock::duration left, int limit_ms) {
  const auto ms = std::chrono::ceil<std::chrono::milliseconds>(left).count();
  return static_cast<int>(std::clamp<std::int64_t>(ms, 0, limit_ms));
}

}  // namespace

Daemon::Daemon(DaemonParts parts)
    : parts_(std::move(parts)), events_(parts_.outputs.size(), 0), burst_(parts_.settings.baud) {}

void Daemon::start() { open_line(); }

Arrival Daemon::arrival_now() const { return {parts_.now(), parts_.wall_now()}; }

void Daemon::open_line() {
  parts_.port.open(parts_.settings);
  if (const int error = parts_.port.last_error(); error != 0) {
    parts_.port.close();
    next_open_ = parts_.now() + kReopenInterval;
    if (!said_down_) {
      parts_.log << "qxd: cannot open the receiver's line " << parts_.line_name << ": "
                 << std::strerror(error) << "; trying again every second\n"
                 << std::flush;
      said_down_ = true;
      for (Output* output : parts_.outputs) output->line(LineEvent::lost);
    }
    return;
  }
  down_ = false;
  heard_ = false;
  line_drained_ = false;
  burst_.opened(parts_.wall_now());
  request_setup(0);
  request_setup(1);
}

void Daemon::lose_line(int error) {
  parts_.port.close();
  down_ = true;
  next_open_ = parts_.now() + kReopenInterval;
  reader_.clear();
  burst_.lost();
  hand_bytes(piece_.size());  // a frame cut by the loss is garbage now
  epoch_ = Epoch{};
  requests_ = 0;  // asked again after the reopen
  if (!said_down_) {
    parts_.log << "qxd: lost the receiver's line " << parts_.line_name << " ("
               << std::strerror(error) << "); trying again every second\n"
               << std::flush;
    said_down_ = true;
    for (Output* output : parts_.outputs) output->line(LineEvent::lost);
  }
}

void Daemon::request_setup(std::uint8_t sub_type) {
  if (requests_ == 0) requests_due_ = parts_.now();
  requests_ |= static_cast<std::uint8_t>(1U << sub_type);
  send_requests();
}

void Daemon::send_requests() {
  if (requests_ == 0 || down_) return;
  const bool held = std::any_of(parts_.outputs.begin(), parts_.outputs.end(),
                                [](const Output* output) { return output->frame_pending(); });
  if (held && parts_.now() < requests_due_ + kRequestHold) return;
  for (std::uint8_t sub_type : {0, 1}) {
    if ((requests_ & (1U << sub_type)) == 0) continue;
    CommandFrame request = message_request(0x85, sub_type);
    send_command(parts_.port, request);  // a failure shows on the next read
  }
  requests_ = 0;
}

bool Daemon::send(ByteView frame) {
  if (down_) return false;
  parts_.port.write_block(frame);  // whole, or a failure that shows on the next read
  return true;
}

bool Daemon::step() {
  if (down_ && parts_.now() >= next_open_) open_line();
  if (!down_) read_line();
  for (std::size_t i = 0; i < parts_.outputs.size(); ++i) {
    parts_.outputs[i]->serve(events_[i], waited_out_, *this);
    events_[i] = 0;
  }
  waited_out_ = false;
  send_requests();
  return std::none_of(parts_.outputs.begin(), parts_.outputs.end(),
                      [](const Output* output) { return output->fatal(); });
}

void Daemon::read_line() {
  SerialPort& port = parts_.port;
  line_drained_ = false;
  // All that waits is read first, so that the start of a burst can be put back from the wake by
  // the bytes that came after it; then it is fed.
  pass_.clear();
  int error = 0;
  for (int budget = kPassBudget; budget > 0; --budget) {
    if (port.rx_empty()) {
      line_drained_ = true;
      break;
    }
    const int ch = port.read_byte();
    if (error = port.last_error(); error != 0) break;
    if (ch < 0 || ch > 255) break;
    pass_.push_back(static_cast<std::uint8_t>(ch));
  }
  if (!pass_.empty()) burst_.read(waited_ ? wake_wall_ : parts_.wall_now(), pass_.size(), waited_);
  waited_ = false;
  for (const std::uint8_t byte : pass_) {
    feed(byte);
    if (down_) return;  // an output's frame failed the line
  }
  hand_bytes(piece_cut_);
  if (error != 0) {
    lose_line(error);
    return;
  }
  if (line_drained_) {
    if (const std::size_t wanted = bytes_to_wait_for(); wanted != wake_threshold_) {
      wake_threshold_ = wanted;
      port.set_wake_threshold(wanted);
    }
  }
}

void Daemon::feed(std::uint8_t byte) {
  if (!heard_) {
    heard_ = true;
    if (said_down_) {
      parts_.log << "qxd: the receiver's line " << parts_.line_name << " is back\n" << std::flush;
      said_down_ = false;
      for (Output* output : parts_.outputs) output->line(LineEvent::back);
    }
  }
  piece_.push_back(byte);
  // A dropped or oversized frame only makes the reader hunt again: it is not a lost line.
  const FrameReader::Feed verdict = reader_.feed(byte);
  if (verdict == FrameReader::Feed::frame) {
    hand_bytes(piece_.size());
    on_frame(reader_.frame());
    return;
  }
  if (reader_.index() == 0) piece_cut_ = piece_.size();
  if (verdict == FrameReader::Feed::dropped || verdict == FrameReader::Feed::overflow) {
    for (Output* output : parts_.outputs) output->frame_dropped(verdict == FrameReader::Feed::overflow);
  }
}

void Daemon::hand_bytes(std::size_t end) {
  if (end == 0) return;
  const ByteView piece(piece_.data(), end);
  for (Output* output : parts_.outputs) output->bytes(piece);
  piece_.erase(piece_.begin(), piece_.begin() + static_cast<std::ptrdiff_t>(end));
  piece_cut_ = 0;
}

std::size_t Daemon::bytes_to_wait_for() const {
  // Between frames at most a header's bytes: a longer threshold left from the frame before
  // would hold a short frame (an 84 after the 83) until the next second's bytes came, and would
  // hide when that second began. So the next frame's header wakes the wait, then its end.
  if (reader_.index() == 0) return std::min<std::size_t>(wake_threshold_, kHeaderBytes);
  return reader_.bytes_still_needed();
}

void Daemon::on_frame(std::span<const std::uint8_t> frame) {
  ++frames_;
  const Arrival arrival = arrival_now();
  const FrameEvent event{frame, arrival};
  for (Output* output : parts_.outputs) output->frame(event);
  if (frame[4] == kAnnounceType && frame.size() >= 8 && frame[5] <= 1) {
    request_setup(frame[5]);
    return;
  }
  // The 81 and 82 an epoch takes are the latest of their type at their length.
  if (frame[4] == 0x81 && frame.size() == kMsg81Total) fix_frame_.assign(frame.begin(), frame.end());
  if (frame[4] == 0x82 && frame.size() == kMsg82Total) {
    time_frame_.assign(frame.begin(), frame.end());
    time_arrival_ = arrival;
  }
  if (add_to_epoch(epoch_, frame)) emit_epoch(frame, arrival);
}

void Daemon::emit_epoch(std::span<const std::uint8_t> tracking, const Arrival& arrival) {
  ++epochs_;
  EpochFacts facts = checked_facts(pairing_, epoch_);
  if (parts_.week_floor_ms && facts.utc) {
    const UtcFields sent = *facts.utc;
    if (apply_week_floor(facts, *parts_.week_floor_ms) && !said_rollover_) {
      char text[160];
      std::snprintf(text, sizeof text,
                    "qxd: the receiver's date %04d-%02d-%02d is before this program was built: "
                    "taken as %04d-%02d-%02d (its GPS week count rolled over)\n",
                    sent.year, sent.month, sent.day, facts.utc->year, facts.utc->month,
                    facts.utc->day);
      parts_.log << text << std::flush;
      said_rollover_ = true;
    }
  }
  EpochEvent event{epoch_, facts, fix_frame_, time_frame_, tracking, time_arrival_, arrival, {}};
  event.second_start = burst_.point_for(time_arrival_.wall);
  if (event.second_start) burst_.used();
  for (Output* output : parts_.outputs) output->epoch(event);
}

bool Daemon::wait(int wake_fd, int limit_ms) {
  std::vector<pollfd> fds;
  fds.reserve(parts_.outputs.size() + 2);
  int timeout = limit_ms;
  if (down_) {
    timeout = clamp_ms(next_open_ - parts_.now(), limit_ms);
  } else {
    // ByteView buffered, or the line just failed: no wait. The pass before found the line empty
    // with a read already, so that is not asked again.
    if (!line_drained_ && !parts_.port.rx_empty()) return false;
    if (const int fd = parts_.port.poll_fd(); fd >= 0) fds.push_back({fd, POLLIN, 0});
  }
  if (requests_ != 0) timeout = std::min(timeout, clamp_ms(requests_due_ + kRequestHold - parts_.now(), limit_ms));
  const std::size_t first_output = fds.size();
  for (const Output* output : parts_.outputs) {
    fds.push_back(output->poll_entry());
    if (const int limit = output->wait_limit_ms(); limit >= 0) timeout = std::min(timeout, limit);
  }
  int wake_slot = -1;
  if (wake_fd >= 0) {
    wake_slot = static_cast<int>(fds.size());
    fds.push_back({wake_fd, POLLIN, 0});
  }
  // poll ignores entries whose descriptor is negative.
  const int ready = ::poll(fds.data(), fds.size(), timeout);
  // The host clock at once, before anything else: the start of a second may be in these bytes.
  const auto woke = parts_.wall_now();
  line_drained_ = false;
  if (ready > 0 && first_output > 0 && (fds[0].revents & POLLIN) != 0) {
    waited_ = true;
    wake_wall_ = woke;
  }
  if (ready == 0) waited_out_ = true;
  if (ready > 0) {
    for (std::size_t i = 0; i < parts_.outputs.size(); ++i) events_[i] = fds[first_output + i].revents;
  }
  return ready > 0 && wake_slot >= 0 && fds[static_cast<std::size_t>(wake_slot)].revents != 0;
}

bool Daemon::outputs_done() const {
  return std::any_of(parts_.outputs.begin(), parts_.outputs.end(),
                     [](const Output* output) { return output->done(); });
}

void Daemon::finish() {
  for (Output* output : parts_.outputs) output->finish();
}

bool run_daemon(Daemon& daemon, int wake_fd, const std::function<bool()>& stop,
                const std::function<void()>& after_wake) {
  daemon.start();
  bool ok = true;
  while (!stop()) {
    if (!daemon.step()) {
      ok = false;
      break;
    }
    if (daemon.outputs_done()) break;
    if (daemon.wait(wake_fd) && after_wake) after_wake();
  }
  daemon.finish();
  return ok;
}

}  // namespace qx::qxd
