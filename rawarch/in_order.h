// Work on many items with several threads, the results taken in the items' order: item i is
// worked on by one of `jobs` threads, and `take(i, result)` runs on the calling thread for
// i = 0, 1, 2 ... as each result is ready, until it returns false (the items after it are
// dropped). An item is started only while fewer than `ahead` (at least `jobs`) items past the
// one being taken are started, so memory stays bounded however many items there are; a slow
// item holds up the others only once they are that far ahead. `work` must not throw.
#pragma once

#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace qx::rawarch {

template <typename Result>
void run_in_order(std::size_t count, unsigned jobs, std::size_t ahead,
                  const std::function<Result(std::size_t)>& work,
                  const std::function<bool(std::size_t, Result&)>& take) {
  if (jobs <= 1 || count <= 1) {
    for (std::size_t i = 0; i < count; ++i) {
      Result result = work(i);
      if (!take(i, result)) return;
    }
    return;
  }
  ahead = std::max<std::size_t>(ahead, jobs);
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<std::optional<Result>> ready(count);
  std::size_t next = 0;   // the next item to start
  std::size_t taken = 0;  // the items taken so far
  bool stop = false;
  const auto worker = [&] {
    for (;;) {
      std::size_t i;
      {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return stop || next == count || next < taken + ahead; });
        if (stop || next == count) return;
        i = next++;
      }
      Result result = work(i);
      std::lock_guard lock(mutex);
      ready[i] = std::move(result);
      changed.notify_all();
    }
  };
  std::vector<std::thread> threads;
  const std::size_t thread_count = std::min<std::size_t>(jobs, count);
  threads.reserve(thread_count);
  for (std::size_t t = 0; t < thread_count; ++t) threads.emplace_back(worker);
  const auto finish = [&] {
    {
      std::lock_guard lock(mutex);
      stop = true;
    }
    changed.notify_all();
    for (std::thread& t : threads) t.join();
  };
  try {
    for (std::size_t i = 0; i < count; ++i) {
      std::optional<Result> result;
      {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return ready[i].has_value(); });
        result = std::move(ready[i]);
        ready[i].reset();
      }
      if (!take(i, *result)) break;
      {
        std::lock_guard lock(mutex);
        taken = i + 1;
      }
      changed.notify_all();
    }
  } catch (...) {
    finish();
    throw;
  }
  finish();
}

}  // namespace qx::rawarch
