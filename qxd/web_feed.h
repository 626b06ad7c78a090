// What the receiver's loop hands to the web view, and how the web thread takes it.
//
// Every call of the receiver's side is cheap and never waits for the web side: counters are
// atomics, an epoch is copied into a short queue (when the web thread lags that far, the oldest
// item goes) and an eventfd wakes the web thread. The web thread takes the queue whole.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <vector>

#include "epoch_facts.h"
#include "receiver_epoch.h"

namespace qx::qxd {

using SteadyTime = std::chrono::steady_clock::time_point;

// A frame reader's verdict on the bytes of one frame.
enum class FrameResult : std::uint8_t { good, bad, overflow };

struct LineCounts {
  std::uint64_t bytes = 0;
  std::uint64_t frames_good = 0;
  std::uint64_t frames_bad = 0;
  std::uint64_t frames_overflow = 0;
  std::uint64_t epochs = 0;
  std::uint64_t line_losses = 0;
};

struct FeedItem {
  enum class Kind : std::uint8_t { epoch, line_lost };
  Kind kind = Kind::epoch;
  SteadyTime at{};
  Epoch epoch{};        // Kind::epoch only
  EpochFacts facts{};  // its facts as the daemon checked them (the 81/82 pairing included)
};

class WebFeed {
 public:
  // Items held for the web thread at most; more than a few seconds of epochs.
  static constexpr std::size_t kQueueLimit = 64;

  WebFeed();  // throws std::system_error when no eventfd can be had
  ~WebFeed();
  WebFeed(const WebFeed&) = delete;
  WebFeed& operator=(const WebFeed&) = delete;

  // The receiver's side.
  void bytes(std::size_t count);
  void frame(FrameResult result, SteadyTime now);
  void epoch(const Epoch& epoch, const EpochFacts& facts, SteadyTime now);
  // The port failed (a read error, a hang-up): said on the page at once, not after the silence.
  void line_lost(SteadyTime now);

  // The web side. wake_fd() is readable while items wait (or a frame came that was asked for).
  int wake_fd() const { return wake_fd_; }
  std::vector<FeedItem> take();
  LineCounts counts() const;
  // When the last good frame came; none before the first.
  std::optional<SteadyTime> last_good_frame() const;
  // The next good frame wakes the web thread too: a line that fell silent may be back.
  void wake_on_next_frame() { wake_on_frame_.store(true, std::memory_order_relaxed); }
  std::uint64_t items_dropped() const { return dropped_.load(std::memory_order_relaxed); }

 private:
  void push(FeedItem item);
  void wake();

  int wake_fd_ = -1;
  std::mutex mutex_;
  std::deque<FeedItem> queue_;
  std::atomic<std::uint64_t> bytes_{0};
  std::atomic<std::uint64_t> good_{0};
  std::atomic<std::uint64_t> bad_{0};
  std::atomic<std::uint64_t> overflow_{0};
  std::atomic<std::uint64_t> epochs_{0};
  std::atomic<std::uint64_t> losses_{0};
  std::atomic<std::uint64_t> dropped_{0};
  std::atomic<std::int64_t> last_good_ns_{0};  // steady clock; 0: none yet
  std::atomic<bool> wake_on_frame_{false};
};

}  // namespace qx::qxd
