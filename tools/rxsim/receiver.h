// The simulated receiver: its clock, antenna motion, fix sequence, setup records and the
// handling of host commands. It has no I/O: time goes in through advance(), host frames through
// handle_command(), and every frame the receiver would send comes out through the sink.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "messages.h"
#include "motion.h"
#include "orbits.h"
#include "sim_state.h"
#include "sky.h"

namespace qx::rxsim {

struct ReceiverConfig {
  Geodetic start;                     // antenna position at start
  double speed_mps = 0.0;             // along a great circle
  double heading_deg = 0.0;           // true, at the start
  double declination_deg = 0.0;       // for magnetic headings (east positive)
  std::int64_t start_utc_ms = 0;
  std::array<std::uint8_t, 1032> almanac_frame{};
  SetupRecord factory_setup;          // the record after power-up and after a full restart
  // Told once after a start, setup command or restart when the setup in use cannot carry the
  // speed in its velocity units (the 81 then gives 3276.7 units); may be empty.
  std::function<void(const std::string&)> notice;
};

// Seconds after a (re)start at which the fix sequence reaches each stage.
inline constexpr int kSearchingAfter = 2;
inline constexpr int kEphemerisAfter = 4;
inline constexpr int kNavigatingAfter = 6;

class Receiver {
 public:
  using Sink = std::function<void(Frame)>;

  explicit Receiver(const ReceiverConfig& config);

  // Moves the receiver clock on by `elapsed_ms` and runs every epoch (whole UTC second) reached,
  // sending each one's periodic messages (81, 82, 83, 84 per the rates of the setup in use).
  // At start the epoch at the start time itself runs on the first call when it is whole.
  void advance(std::int64_t elapsed_ms, const Sink& sink);
  // One checked host frame: changes the state as a receiver would and sends any reply.
  // Unknown types, wrong lengths and values out of range are ignored.
  void handle_command(std::span<const std::uint8_t> frame, const Sink& sink);
  // The output message `type` (0x81..0x86) with `sub_type` as a request would get it; empty
  // when the request names no message (sub-type 2 of 85, an invalid 81 output format).
  Frame output_message(std::uint8_t type, std::uint8_t sub_type) const;

  std::int64_t utc_ms() const { return utc_ms_; }
  const SetupRecord& setup(int sub_type) const { return setups_[sub_type == 0 ? 0 : 1]; }
  const SetupRecord& setup_in_use() const { return setups_[health_.nvram_setups ? 1 : 0]; }
  const NavSolution& nav() const { return nav_; }
  const Tracking& tracking() const { return tracking_; }
  const Health& health() const { return health_; }
  const Course& truth() const { return truth_; }
  const OrbitTable& orbits() const { return orbits_; }
  std::uint8_t port2_baud_code() const { return port2_baud_code_; }

 private:
  void run_epoch(std::int64_t second, const Sink& sink);
  void update_fix(const std::vector<VisibleSatellite>& visible);
  void note_speed(const SetupRecord& in_use);
  void restart(std::uint8_t memory, const Sink& sink);
  void set_position(const Geodetic& g);

  ReceiverConfig config_;
  OrbitTable orbits_{};
  std::uint32_t almanac_flags_ = 0;
  double newest_toa_ = 0.0;
  std::int64_t utc_ms_ = 0;
  std::int64_t last_epoch_ = 0;   // UTC second of the last epoch run
  std::int64_t last_motion_ = 0;  // UTC second up to which the antenna has moved
  int seconds_since_restart_ = 0;
  Course truth_;
  double entered_altitude_m_ = 0.0;  // from the start or an altitude command
  double last_3d_altitude_m_ = 0.0;
  bool had_fix_ = false;
  std::int64_t last_fix_ms_ = 0;
  bool last_fix_2d_ = false;
  std::array<SetupRecord, 2> setups_{};  // [0] RAM, [1] NVRAM
  NavSolution nav_;
  Tracking tracking_;
  Health health_;
  std::uint8_t port2_baud_code_ = 1;
  bool speed_noted_ = false;  // the setup in use was said not to carry the speed
};

}  // namespace qx::rxsim
