// The day logs (--log-dir DIR): every good frame from the receiver appended to DIR/YYYY-MM-DD.LOG,
// by the UTC date of its epoch, so each file is a raw log that rawconv and rawplot read, also
// while it grows.
//
// - The date: that of the latest 82 (its UTC, or its local time less the setup's offset); before
//   any, or for an 82 without a date, the host clock's UTC date. The frames after an 83 (the 84,
//   the next 81 ...), and those at the start or after a lost line, are held until the next 82
//   gives their date, so the first epoch of a day is not split across two files; at most one
//   epoch is held (an 83 that comes first lets the held frames go by the date known).
// - Each frame is written whole as it completes (no buffer of ours). A file is opened with
//   O_NOFOLLOW, and a path that exists and is not a regular file is never written. At the open
//   a torn frame at the file's end (from a run that stopped in the middle of one) is cut, then
//   frames are appended.
// - A write that fails (a full disk, an I/O error) is cut back, so no part of a frame stays in
//   the file; it is said once on the log, frames are dropped meanwhile, and writing is tried
//   again at most once a minute. The other outputs run on all the while.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "civil_date.h"
#include "output.h"
#include "receiver_epoch.h"

namespace qx::qxd {

// One day's file at a time: opened, cut at a torn last frame, appended to frame by frame.
class DayFile {
 public:
  static constexpr std::chrono::seconds kRetryInterval{60};

  DayFile(std::string dir, std::ostream& log) : dir_(std::move(dir)), log_(log) {}
  ~DayFile() { close(); }
  DayFile(const DayFile&) = delete;
  DayFile& operator=(const DayFile&) = delete;

  // Appends one frame to the file of `date`. False when it was not written (a failure, said on
  // the log, or the wait before the next try).
  bool append(ByteView frame, const CivilDate& date, std::chrono::steady_clock::time_point now);
  void close();

  // DIR/YYYY-MM-DD.LOG.
  std::string path_of(const CivilDate& date) const;
  std::uint64_t frames_dropped() const { return frames_dropped_; }

 private:
  bool open(const CivilDate& date);
  // Says `what` once (until writing works again) and sets the next try a minute from `now`.
  void fail(const std::string& what, std::chrono::steady_clock::time_point now);

  std::string dir_;
  std::ostream& log_;
  int fd_ = -1;
  std::optional<CivilDate> date_;  // of the open file
  std::string path_;
  off_t size_ = 0;                 // the file's length: whole frames only
  bool failing_ = false;           // a failure was said and writing has not worked since
  std::chrono::steady_clock::time_point next_try_{};
  std::uint64_t frames_dropped_ = 0;
};

class DayLogOutput : public Output {
 public:
  // `week_floor_ms`: an 82 date before it is a week rollover, moved forward (week_rollover.h).
  DayLogOutput(std::string dir, std::ostream& log,
               std::optional<std::int64_t> week_floor_ms = std::nullopt)
      : file_(std::move(dir), log), week_floor_ms_(week_floor_ms) {}

  void frame(const FrameEvent& event) override;
  // A lost line: the held frames go by the date known (the next ones may be of another run).
  void line(LineEvent event) override;
  void finish() override;

  const DayFile& file() const { return file_; }

 private:
  struct Held {
    std::vector<std::uint8_t> bytes;
    Arrival arrival;
  };
  // The date of a frame that came at `arrival`: the latest 82's, else the host clock's.
  CivilDate date_at(const Arrival& arrival) const;
  void write(ByteView frame, const CivilDate& date, std::chrono::steady_clock::time_point now);
  // The held frames, by `date` (by the date at their arrival when none is given).
  void release_held(const std::optional<CivilDate>& date,
                    std::chrono::steady_clock::time_point now);

  DayFile file_;
  std::optional<std::int64_t> week_floor_ms_;
  Epoch view_;  // the frames so far, for the 82's UTC (the 84 and 85 tell a local time's offset)
  std::optional<CivilDate> receiver_date_;  // of the latest 82, when it had one
  bool holding_ = true;  // at the start or after an 83: the frames wait for the next 82
  std::vector<Held> held_;
  std::chrono::steady_clock::time_point last_seen_{};  // when the latest frame came
};

}  // namespace qx::qxd
