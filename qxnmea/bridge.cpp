#include "bridge.h"

#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "commands.h"
#include "epoch_facts.h"
#include "port_io.h"
#include "sentences.h"

namespace qx::qxnmea {
namespace {

constexpr std::uint8_t kAnnounceType = 0x01;  // the receiver's "setup record changed" frame
constexpr std::size_t kTrackingLength = 74;    // the 83 that closes an epoch, whole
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
  line_drained_ = false;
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
  if (parts_.pty != nullptr) {
    // A host that came is found by the next epoch's sentences, after a wait that timed out, or
    // within a second on a line that is busy without closing epochs (its probes must be read).
    const auto now = parts_.now();
    if (waited_out_ || (!parts_.pty->host_known() && now >= next_host_look_)) {
      parts_.pty->check();
      next_host_look_ = now + kReopenInterval;
    } else {
      parts_.pty->serve(pty_events_);
    }
  }
  pty_events_ = 0;
  waited_out_ = false;
  return !failed_;
}

void Bridge::read_line() {
  SerialPort& port = parts_.port;
  line_drained_ = false;
  for (int budget = kPassBudget; budget > 0 && !failed_; --budget) {
    if (port.rx_empty()) {
      line_drained_ = true;
      if (const std::size_t wanted = bytes_to_wait_for(); wanted != wake_threshold_) {
        wake_threshold_ = wanted;
        port.set_wake_threshold(wanted);
      }
      return;
    }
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
    const FrameReader::Feed verdict = reader_.feed(static_cast<std::uint8_t>(ch));
    if (reader_.index() == 3) length_high_ = static_cast<std::uint8_t>(ch);
    if (reader_.index() == 4) {
      // The reader's own 16-bit total: a length that wraps it is dropped at the next byte.
      const auto length = static_cast<std::uint16_t>((length_high_ << 8) | ch);
      frame_total_ = static_cast<std::int16_t>(static_cast<std::uint16_t>(length + 4));
    }
    if (verdict == FrameReader::Feed::frame) on_frame(reader_.frame());
  }
}

std::size_t Bridge::bytes_to_wait_for() const {
  const int index = reader_.index();
  // Between frames the threshold of the frame before may stay (a change of it is a few system
  // calls), as long as it is shorter than a tracking message: an 83 then never lies wholly
  // within the bytes a wait waits for, and its header or its last byte still wakes the wait.
  if (index == 0 && wake_threshold_ <= kTrackingLength - 4) return wake_threshold_;
  if (index < 4) return static_cast<std::size_t>(4 - index);  // the sync and the length
  const int total = std::min<int>(frame_total_, static_cast<int>(FrameReader::FRAME_BUFFER_SIZE) + 1);
  return total > index ? static_cast<std::size_t>(total - index) : 1;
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
  const char* end = nmea::write_sentences(epoch_, epoch_facts(epoch_), text);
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

bool Bridge::wait(int wake_fd, int limit_ms) {
  pollfd fds[3];
  nfds_t count = 0;
  int timeout = limit_ms;
  if (down_) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(next_open_ - parts_.now());
    timeout = static_cast<int>(std::clamp<std::int64_t>(left.count(), 0, limit_ms));
  } else {
    // Bytes buffered, or the line just failed: no wait. The pass before found the line empty
    // with a read already, so that is not asked again.
    if (!line_drained_ && !parts_.port.rx_empty()) return false;
    if (const int fd = parts_.port.poll_fd(); fd >= 0) fds[count++] = {fd, POLLIN, 0};
  }
  int pty_slot = -1;
  if (parts_.pty != nullptr) {
    if (const pollfd entry = parts_.pty->poll_entry(); entry.fd >= 0) {
      pty_slot = static_cast<int>(count);
      fds[count++] = entry;
    }
  }
  int wake_slot = -1;
  if (wake_fd >= 0) {
    wake_slot = static_cast<int>(count);
    fds[count++] = {wake_fd, POLLIN, 0};
  }
  const int ready = ::poll(fds, count, timeout);
  line_drained_ = false;
  if (ready == 0) waited_out_ = true;
  if (ready > 0 && pty_slot >= 0) pty_events_ = fds[pty_slot].revents;
  return ready > 0 && wake_slot >= 0 && fds[wake_slot].revents != 0;
}

bool run_bridge(Bridge& bridge, int wake_fd, const std::function<bool()>& stop,
                const std::function<void()>& after_wake) {
  bridge.start();
  while (!stop()) {
    if (!bridge.step()) return false;
    if (bridge.wait(wake_fd) && after_wake) after_wake();
  }
  return true;
}

}  // namespace qx::qxnmea
