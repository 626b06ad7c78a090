/*
 * Carries counts, epochs and line losses from the receiver's thread to the web thread. Counters
 * are read directly, while items go through a locked queue, and an eventfd tells the web thread to
 * call take. Taking empties the queue and resets the descriptor together.
 */
#include "web_feed.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <iterator>
#include <system_error>

namespace qx::qxd {

namespace {

// Each atomic stands alone and no other data is published through it, so no ordering is needed;
// the queue has its mutex.
constexpr auto kRelaxed = std::memory_order_relaxed;

std::int64_t steady_ns(SteadyTime t) {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(t.time_since_epoch()).count();
}

}  // namespace

WebFeed::WebFeed() : wake_fd_(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {
  if (wake_fd_ < 0) throw std::system_error(errno, std::generic_category(), "eventfd");
}

WebFeed::~WebFeed() { ::close(wake_fd_); }

void WebFeed::bytes(std::size_t count) { bytes_.fetch_add(count, kRelaxed); }

void WebFeed::frame(FrameResult result, SteadyTime now) {
  switch (result) {
    case FrameResult::good:
      good_.fetch_add(1, kRelaxed);
      // Never 0, which means "none yet".
      last_good_ns_.store(std::max<std::int64_t>(steady_ns(now), 1), kRelaxed);
      // The exchange clears the request, so one request gives one wake and not one per frame.
      if (wake_on_frame_.exchange(false, kRelaxed)) wake();
      break;
    case FrameResult::bad: bad_.fetch_add(1, kRelaxed); break;
    case FrameResult::overflow: overflow_.fetch_add(1, kRelaxed); break;
  }
}

void WebFeed::epoch(const Epoch& epoch, const EpochFacts& facts, SteadyTime now) {
  epochs_.fetch_add(1, kRelaxed);
  push(FeedItem{FeedItem::Kind::epoch, now, epoch, facts});
}

void WebFeed::line_lost(SteadyTime now) {
  losses_.fetch_add(1, kRelaxed);
  push(FeedItem{FeedItem::Kind::line_lost, now, {}});
}

void WebFeed::push(FeedItem item) {
  {
    const std::lock_guard lock(mutex_);
    // At 64 items the oldest makes room, so the receiver never waits. A dropped epoch still counts
    // in epochs_, which was raised before.
    if (queue_.size() >= kQueueLimit) {
      queue_.pop_front();
      dropped_.fetch_add(1, kRelaxed);
    }
    queue_.push_back(std::move(item));
  }
  // The item is queued before the wake, and the lock is released so that the woken thread need not
  // wait for it.
  wake();
}

void WebFeed::wake() {
  const std::uint64_t one = 1;
  // A full counter (never, in practice) still leaves the descriptor readable.
  [[maybe_unused]] const ssize_t n = ::write(wake_fd_, &one, sizeof one);
}

std::vector<FeedItem> WebFeed::take() {
  std::uint64_t count = 0;
  // The descriptor is reset before the queue is emptied. An item pushed in between is taken now
  // and costs one empty wake; in the reverse order its wake could be swallowed and the item left
  // waiting.
  [[maybe_unused]] const ssize_t n = ::read(wake_fd_, &count, sizeof count);
  std::vector<FeedItem> items;
  const std::lock_guard lock(mutex_);
  items.assign(std::make_move_iterator(queue_.begin()), std::make_move_iterator(queue_.end()));
  queue_.clear();
  return items;
}

LineCounts WebFeed::counts() const {
  // The values are loaded one by one, so they may be from slightly different moments.
  return LineCounts{bytes_.load(kRelaxed),  good_.load(kRelaxed),   bad_.load(kRelaxed),
                    overflow_.load(kRelaxed), epochs_.load(kRelaxed), losses_.load(kRelaxed)};
}

std::optional<SteadyTime> WebFeed::last_good_frame() const {
  const std::int64_t ns = last_good_ns_.load(kRelaxed);
  if (ns == 0) return std::nullopt;
  return SteadyTime(std::chrono::duration_cast<SteadyTime::duration>(std::chrono::nanoseconds(ns)));
}

}  // namespace qx::qxd
