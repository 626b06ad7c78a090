#include "bridge.h"

#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "commands.h"
#include "epoch_facts.h"
#include "sentences.h"

namespace qx::qxnmea {
namespace {

constexpr std::uint8_t kAnnounceType = 0x01;  // the receiver's "setup record changed" frame
// Bytes read in one pass at most, so the pty is served even on an endless stream.
constexpr int kPassBudget = 64 * 1024;

}  // namespace

Bridge::Bridge(BridgeParts parts) : parts_(std::move(parts)) {}

void Bridge::start() { open_line(); }

void Bridge::open_line() {
  parts_.port.open(parts_.settings);
  if (const int error = parts_.port.last_error(); error != 0) {
    parts_.port.close();
    next_open_ = parts_.now() + kReopenInterval;
    if (!said_down_) {
      parts_.log << "qxnmea: cannot open the receiver's line " << parts_.line_name << ": "
                 << std::strerror(error) << "; trying again every second\n"
                 << std::flush;
      said_down_ = true;
    }
    return;
  }
  down_ = false;
  heard_ = false;
  request_setup(0);
  request_setup(1);
}

void Bridge::lose_line(int error) {
  parts_.port.close();
  down_ = true;
  next_open_ = parts_.now() + kReopenInterval;
  reader_.clear();
  epoch_ = Epoch{};
  if (!said_down_) {
    parts_.log << "qxnmea: lost the receiver's line " << parts_.line_name << " ("
               << std::strerror(error) << "); trying again every second\n"
               << std::flush;
    said_down_ = true;
  }
}

void Bridge::request_setup(std::uint8_t sub_type) {
  CommandFrame request = message_request(0x85, sub_type);
  send_command(parts_.port, request);  // a failure shows on the next read
}

bool Bridge::step() {
  if (down_ && parts_.now() >= next_open_) open_line();
  if (!down_) read_line();
  if (parts_.pty != nullptr) parts_.pty->serve();
  return !failed_;
}

void Bridge::read_line() {
  SerialPort& port = parts_.port;
  for (int budget = kPassBudget; budget > 0 && !failed_ && !port.rx_empty(); --budget) {
    const int ch = port.read_byte();
    if (const int error = port.last_error(); error != 0) {
      lose_line(error);
      return;
    }
    if (ch < 0 || ch > 255) return;
    if (!heard_) {
      heard_ = true;
      if (said_down_) {
        parts_.log << "qxnmea: the receiver's line " << parts_.line_name << " is back\n"
                   << std::flush;
        said_down_ = false;
      }
    }
    // A dropped or oversized frame only makes the reader hunt again: it is not a lost line.
    if (reader_.feed(static_cast<std::uint8_t>(ch)) == FrameReader::Feed::frame) {
      on_frame(reader_.frame());
    }
  }
}

void Bridge::on_frame(std::span<const std::uint8_t> frame) {
  ++frames_;
  if (frame[4] == kAnnounceType && frame.size() >= 8 && frame[5] <= 1) {
    request_setup(frame[5]);
    return;
  }
  if (add_to_epoch(epoch_, frame)) emit_epoch();
}

void Bridge::emit_epoch() {
  ++epochs_;
  char text[nmea::kMaxEpochSentences];
  const char* end = nmea::write_sentences(epoch_, nmea::epoch_facts(epoch_), text);
  const std::string_view sentences(text, static_cast<std::size_t>(end - text));
  if (parts_.pty != nullptr) parts_.pty->put(sentences);
  if (parts_.stdout_output != nullptr && !parts_.stdout_output->put(sentences)) {
    failed_ = true;
    if (const int error = parts_.stdout_output->error(); error != EINTR) {
      parts_.log << "qxnmea: cannot write to standard output: " << std::strerror(error) << '\n'
                 << std::flush;
    }
  }
}

void Bridge::wait(int wake_fd, int limit_ms) {
  pollfd fds[3];
  nfds_t count = 0;
  int timeout = limit_ms;
  if (down_) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(next_open_ - parts_.now());
    timeout = static_cast<int>(std::clamp<std::int64_t>(left.count(), 0, limit_ms));
  } else {
    if (!parts_.port.rx_empty()) return;  // bytes buffered, or the line just failed
    if (const int fd = parts_.port.poll_fd(); fd >= 0) fds[count++] = {fd, POLLIN, 0};
  }
  if (parts_.pty != nullptr) {
    if (const pollfd entry = parts_.pty->poll_entry(); entry.fd >= 0) fds[count++] = entry;
  }
  if (wake_fd >= 0) fds[count++] = {wake_fd, POLLIN, 0};
  ::poll(fds, count, timeout);
}

bool run_bridge(Bridge& bridge, int wake_fd, const std::function<bool()>& stop,
                const std::function<void()>& after_wake) {
  bridge.start();
  while (!stop()) {
    if (!bridge.step()) return false;
    bridge.wait(wake_fd);
    if (after_wake) after_wake();
  }
  return true;
}

}  // namespace qx::qxnmea
