/*
 * Sorts frames into files by day, in two layers. DayLogOutput settles the date: frame() takes it
 * from each full-length 82 and parks in held_ what must wait for one, and release_held() passes
 * the parked frames on in order of arrival. DayFile writes them: append() opens a file when the
 * date changes and keeps size_ at the end of the last whole frame, the point a failed write is cut
 * back to. After a failure, failing_ and next_try_ decide whether a frame is tried or dropped.
 */
#include "day_log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "epoch_facts.h"
#include "week_rollover.h"
#include "frame.h"
#include "frame_reader.h"

namespace qx::qxd {
namespace {

// The length of the file's whole frames: where a torn frame at its end begins, or its size when
// there is none. Only a tail that starts like a frame and is shorter than the longest one is a
// torn frame; anything else after the last frame (not ours) is left alone.
off_t whole_frames_end(int fd, off_t size) {
  FrameReader reader;
  off_t last_end = 0;
  off_t at = 0;
  std::uint8_t block[64 * 1024];
  while (at < size) {
    const ssize_t n = ::pread(fd, block, sizeof block, at);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return size;  // unreadable: nothing is cut
    for (ssize_t i = 0; i < n; ++i) {
      // The offset just past the frame's last byte: with `at` 65536, a frame that ends at i = 9
      // gives 65546. The reader lives across blocks, so a frame split between two is still found.
      if (reader.feed(block[i]) == FrameReader::Feed::frame) last_end = at + i + 1;
    }
    at += n;
  }
  const off_t tail = size - last_end;
  // In a 1000-byte file whose last frame ends at 960 the tail is 40 bytes; if that is below the
  // buffer size and byte 960 is kSync, the cut goes to 960.
  if (tail == 0 || tail >= static_cast<off_t>(FrameReader::FRAME_BUFFER_SIZE)) return size;
  std::uint8_t first = 0;
  if (::pread(fd, &first, 1, last_end) != 1 || first != kSync) return size;
  return last_end;
}

CivilDate host_date(std::chrono::system_clock::time_point wall) {
  const auto days = std::chrono::floor<std::chrono::days>(wall).time_since_epoch().count();
  return civil_from_days(days);
}

}  // namespace

std::string DayFile::path_of(const CivilDate& date) const {
  char name[32];
  std::snprintf(name, sizeof name, "%04d-%02d-%02d.LOG", date.year, date.month, date.day);
  return dir_ + "/" + name;
}

void DayFile::fail(const std::string& what, std::chrono::steady_clock::time_point now) {
  next_try_ = now + kRetryInterval;
  if (failing_) return;
  failing_ = true;
  log_ << "qxd: " << what << "; frames are dropped, trying again in a minute\n" << std::flush;
}

namespace {

std::string because(const std::string& what, int error) {
  return what + ": " + std::strerror(error);
}

}  // namespace

bool DayFile::open(const CivilDate& date) {
  // Comes first so that a failed open leaves no descriptor and no date, and the next append()
  // opens again. On false, errno tells append() why, with EEXIST for a path that is not a regular
  // file.
  close();
  path_ = path_of(date);
  struct stat st {};
  if (::lstat(path_.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
    errno = EEXIST;
    return false;
  }
  if (::mkdir(dir_.c_str(), 0755) != 0 && errno != EEXIST) return false;
  // No following a link, and no waiting on a FIFO someone put there. Read too, for the cut.
  const int fd = ::open(path_.c_str(),
                        O_RDWR | O_CREAT | O_APPEND | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    const int error = S_ISREG(st.st_mode) ? errno : EEXIST;
    ::close(fd);
    errno = error;
    return false;
  }
  size_ = whole_frames_end(fd, st.st_size);
  if (size_ < st.st_size) {
    if (::ftruncate(fd, size_) != 0) {
      const int error = errno;
      ::close(fd);
      errno = error;
      return false;
    }
    log_ << "qxd: cut a torn frame (" << (st.st_size - size_) << " bytes) at the end of "
         << path_ << '\n'
         << std::flush;
  }
  fd_ = fd;
  date_ = date;
  return true;
}

void DayFile::close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  date_.reset();
}

bool DayFile::append(ByteView frame, const CivilDate& date,
                     std::chrono::steady_clock::time_point now) {
  if (failing_ && now < next_try_) {
    ++frames_dropped_;
    return false;
  }
  if (fd_ < 0 || date_ != date) {
    if (!open(date)) {
      const int error = errno;
      fail(error == EEXIST ? path_ + " exists and is not a regular file; not writing it"
                           : because("cannot open " + path_, error),
           now);
      ++frames_dropped_;
      return false;
    }
  } else if (failing_ && ::ftruncate(fd_, size_) != 0) {
    // A cut back that failed before is done first: the file holds whole frames only.
    fail(because("cannot write " + path_, errno), now);
    ++frames_dropped_;
    return false;
  }
  std::size_t done = 0;
  int error = 0;
  while (done < frame.size()) {
    const ssize_t n = ::write(fd_, frame.data() + done, frame.size() - done);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      error = n < 0 ? errno : EIO;
      break;
    }
  }
  if (error != 0) {
    // With size_ 5000 and an 80-byte frame stopped after 30 bytes, the file is 5030 long and goes
    // back to 5000; size_ has not moved yet.
    if (done > 0) ::ftruncate(fd_, size_);  // if this fails too, the next try cuts first
    fail(because("cannot write " + path_, error), now);
    ++frames_dropped_;
    return false;
  }
  size_ += static_cast<off_t>(done);
  // Only a frame written in full ends the failing state; a cut or an open that works is not
  // enough, so a disk that stays full is said once.
  if (failing_) {
    failing_ = false;
    log_ << "qxd: writing " << path_ << " again\n" << std::flush;
  }
  return true;
}

CivilDate DayLogOutput::date_at(const Arrival& arrival) const {
  return receiver_date_ ? *receiver_date_ : host_date(arrival.wall);
}

void DayLogOutput::write(ByteView frame, const CivilDate& date,
                         std::chrono::steady_clock::time_point now) {
  file_.append(frame, date, now);
}

void DayLogOutput::release_held(const std::optional<CivilDate>& date,
                                std::chrono::steady_clock::time_point now) {
  // With no date given and none from the receiver, each frame goes by its own arrival, so frames
  // held across UTC midnight land in two files.
  for (const Held& held : held_) write(held.bytes, date ? *date : date_at(held.arrival), now);
  held_.clear();
  holding_ = false;
}

void DayLogOutput::frame(const FrameEvent& event) {
  const ByteView bytes = event.bytes;
  last_seen_ = event.arrival.steady;
  // Done before the 82 test, since epoch_utc() needs this very 82 in view_.
  add_to_epoch(view_, bytes);
  const std::uint8_t type = bytes[4];
  if (type == 0x82 && bytes.size() == kMsg82Total) {
    if (std::optional<UtcFields> utc = epoch_utc(view_)) {
      if (week_floor_ms_) utc = after_week_floor(*utc, *week_floor_ms_);
      receiver_date_ = CivilDate{utc->year, utc->month, utc->day};
    } else {
      // An older 82's date must not linger here, or date_at() would prefer it to the host clock.
      receiver_date_.reset();
    }
    const CivilDate date = date_at(event.arrival);
    // Held frames go first to keep the file in order of arrival: after 83, 84, 81, the 82 lets the
    // 84 and the 81 out, then follows them.
    release_held(date, event.arrival.steady);
    write(bytes, date, event.arrival.steady);
    return;
  }
  const bool closes_epoch = type == 0x83 && bytes.size() == kMsg83Total;
  if (holding_) {
    if (!closes_epoch) {
      held_.push_back({std::vector<std::uint8_t>(bytes.begin(), bytes.end()), event.arrival});
      return;
    }
    release_held(std::nullopt, event.arrival.steady);  // a whole epoch without an 82
  }
  write(bytes, date_at(event.arrival), event.arrival.steady);
  // Set last, since release_held() may have just cleared it: a closing 83 is written at once and
  // starts the next hold.
  holding_ = closes_epoch;
}

void DayLogOutput::line(LineEvent event) {
  if (event != LineEvent::lost) return;
  // Must precede the resets below, as date_at() still needs the lost run's date for these frames.
  release_held(std::nullopt, last_seen_);
  holding_ = true;  // the next run's first frames wait for its 82
  view_ = Epoch{};
  receiver_date_.reset();
}

void DayLogOutput::finish() {
  release_held(std::nullopt, last_seen_);
  file_.close();
}

}  // namespace qx::qxd
