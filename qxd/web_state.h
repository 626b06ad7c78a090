// The web view's picture of the receiver, kept by the web thread: the latest epoch as a JSON
// object, the last hour's track, the line state and the counts behind the metrics. No I/O and
// no clock of its own: every call is given the steady time it happens at, so tests drive it.
//
// JSON fields carry their units in their names (lat_deg, alt_m, speed_mps ...) and an unknown
// value is null. The line is "lost" from the moment the daemon says its port is lost, or once no
// good frame has come for 3 s or twice the longest output interval of the setup record in use,
// whichever is longer (before the first frame: since the view started); it is "up" again with
// the next good frame.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "epoch_facts.h"
#include "receiver_epoch.h"
#include "web_feed.h"

namespace qx::qxd {

// The epoch's JSON object (seq: its number since the daemon started), from its facts.
nlohmann::json epoch_json(const Epoch& epoch, std::uint64_t seq);
nlohmann::json epoch_json(const Epoch& epoch, const EpochFacts& facts, std::uint64_t seq);

// How long the line may be silent before it counts as lost, by the setup record in use.
std::chrono::milliseconds silence_limit(const Epoch& latest);

class WebState {
 public:
  static constexpr std::size_t kTrackPoints = 3600;
  static constexpr std::chrono::seconds kTrackSpan{3600};

  explicit WebState(SteadyTime started) : started_(started) {}

  // An epoch came at `at` with the facts the daemon wrote for it (a pairing it rejected has no
  // fix, so no track point): the text of its event (the epoch object).
  std::string add_epoch(const Epoch& epoch, const EpochFacts& facts, SteadyTime at);
  // The same with the epoch's own facts (no pairing check).
  std::string add_epoch(const Epoch& epoch, SteadyTime at);
  // The daemon lost its port: the line event when the state changes. Up again with the next
  // good frame.
  std::optional<std::string> port_lost(SteadyTime at);
  // Looks at the line's silence now; the line event when the state changes.
  std::optional<std::string> check_line(SteadyTime now, std::optional<SteadyTime> last_good);
  // When check_line should look again while the line is up; none while it is lost.
  std::optional<SteadyTime> next_check(std::optional<SteadyTime> last_good) const;

  bool line_up() const { return line_up_; }
  bool has_epoch() const { return latest_at_.has_value(); }
  std::string line_json(SteadyTime now) const;   // {"line", "epoch_age_s"}
  std::string state_json(SteadyTime now) const;   // the line, the age and the latest epoch
  std::string track_json(SteadyTime now);
  std::string metrics_text(const LineCounts& counts, std::size_t clients, SteadyTime now) const;

 private:
  nlohmann::json line_object(SteadyTime now) const;
  std::optional<std::string> set_line(bool up, SteadyTime now);
  void prune_track(SteadyTime now);

  struct TrackPoint {
    SteadyTime at;
    double lat_deg;
    double lon_deg;
    std::optional<double> alt_m;
  };

  SteadyTime started_;
  bool line_up_ = true;
  std::optional<SteadyTime> lost_at_;  // when the line was last said lost
  Epoch latest_{};
  std::optional<SteadyTime> latest_at_;
  nlohmann::json latest_json_;  // null before the first epoch
  std::uint64_t seq_ = 0;
  std::uint64_t fixes_2d_ = 0;
  std::uint64_t fixes_3d_ = 0;
  std::uint64_t fixes_dr_ = 0;
  std::deque<TrackPoint> track_;
};

}  // namespace qx::qxd
