/*
 * Keeps what the web view shows and turns it into JSON and metrics text. Each epoch replaces the
 * latest one, is counted by its kind of fix and, if it has a position, adds a point to the track.
 * The line is up or lost: silence or a lost port takes it down, a good frame newer than the loss
 * brings it back, and only a change yields an event text. The methods take their times as
 * arguments and there is no lock, so one thread must make all the calls.
 */
#include "web_state.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <string_view>

namespace qx::qxd {

namespace {

using nlohmann::json;
using std::chrono::duration;
using std::chrono::milliseconds;

constexpr milliseconds kMinSilence{3000};

// The receiver's mode (84 byte 10) and channel states (83), as the monitor names them.
constexpr std::array<std::string_view, 9> kModeTexts = {
    "Sky Search", "Searching", "Ephemeris", "2D Fixes", "3D Fixes",
    "2D DR Fixes", "3D DR Fixes", "< 3 Sats Up", "Sats Blocked"};

// The states with a text lie in two runs, 0 to 4 and 0x81 to 0x84: 0x83 gives index 2, "T-E". Any
// other value gives nothing and becomes null in the JSON.
std::optional<std::string_view> channel_state_text(std::uint16_t state) {
  constexpr std::array<std::string_view, 5> kStates = {"IDLE", "S-NE", "B-NE", "T-NE", "R-NE"};
  if (state <= 4) return kStates[state];
  if (state >= 0x81 && state <= 0x84) {
    constexpr std::array<std::string_view, 4> kWithEphemeris = {"S-E", "B-E", "T-E", "R-E"};
    return kWithEphemeris[state - 0x81];
  }
  return std::nullopt;
}

// A channel past its search (bit sync, tracking, ...) on a real PRN: a satellite tracked.
bool channel_tracked(const EpochChannel& c) {
  // The mask drops the top bit, so both runs of states compare alike: 0x82 counts as 2 and is
  // tracked, 0x81 as 1 and is not.
  return (c.state & 0x7F) >= 2 && c.prn >= 1 && c.prn <= 32;
}

std::string_view fix_kind_name(FixKind kind) {
  switch (kind) {
    case FixKind::fix_2d: return "2d";
    case FixKind::fix_3d: return "3d";
    case FixKind::dead_reckoning: return "dead_reckoning";
    case FixKind::none: break;
  }
  return "none";
}

// The scale sets the decimals kept: 12.3456 with 100 becomes 1234.56, then 1235, then 12.35.
// Halves round away from zero.
double rounded(double value, double scale) { return std::round(value * scale) / scale; }

template <typename T>
json or_null(const std::optional<T>& value) {
  return value ? json(*value) : json(nullptr);
}

std::string utc_text(const UtcFields& t) {
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02dZ", t.year, t.month, t.day, t.hour,
                t.minute, t.second);
  return text;
}

double seconds_between(SteadyTime from, SteadyTime to) {
  return rounded(duration<double>(to - from).count(), 1000.0);
}

}  // namespace

json epoch_json(const Epoch& e, std::uint64_t seq) { return epoch_json(e, epoch_facts(e), seq); }

// Every key is written in each epoch, with null for what is not known, so a client can tell
// "unknown" from zero and need not test whether a key exists.
json epoch_json(const Epoch& e, const EpochFacts& facts, std::uint64_t seq) {
  json j;
  j["seq"] = seq;
  j["utc"] = facts.utc ? json(utc_text(*facts.utc)) : json(nullptr);
  j["gps_tow_s"] = rounded(e.tow / 1000.0, 1000.0);
  j["fix"] = fix_kind_name(facts.fix.kind);
  j["fix_dimensions"] = facts.fix.dimensions != 0 ? json(facts.fix.dimensions) : json(nullptr);
  j["differential"] = facts.fix.differential;
  if (facts.position) {
    // Seven decimals of a degree are about a centimetre of latitude.
    j["lat_deg"] = rounded(facts.position->latitude_deg, 1e7);
    j["lon_deg"] = rounded(facts.position->longitude_deg, 1e7);
  } else {
    j["lat_deg"] = nullptr;
    j["lon_deg"] = nullptr;
  }
  j["alt_m"] = facts.altitude_m ? json(rounded(*facts.altitude_m, 100.0)) : json(nullptr);
  if (facts.velocity) {
    // From km/h to m/s: 90 / 3.6 = 25.
    j["speed_mps"] = rounded(facts.velocity->kmh / 3.6, 1000.0);
    j["course_deg"] = facts.velocity->course_deg
                          ? json(rounded(*facts.velocity->course_deg, 100.0))
                          : json(nullptr);
    j["course_ref"] = facts.velocity->course_deg
                          ? json(facts.velocity->course_magnetic ? "magnetic" : "true")
                          : json(nullptr);
  } else {
    j["speed_mps"] = nullptr;
    j["course_deg"] = nullptr;
    j["course_ref"] = nullptr;
  }
  j["pdop"] = facts.pdop / 100.0;
  j["hdop"] = facts.hdop / 100.0;
  j["vdop"] = facts.vdop / 100.0;
  j["error_estimate_m"] = e.err;
  json used = json::array();
  // Only the first fix_sats entries of fix_prn belong to the fix, so the count must not exceed the
  // array.
  for (int k = 0; k < facts.fix_sats; ++k) used.push_back(e.fix_prn[static_cast<std::size_t>(k)]);
  j["sats_used"] = facts.fix_sats;
  j["used_prns"] = used;
  j["sats_tracked"] = e.tracked;
  j["sats_above_mask"] = e.above_mask;
  json channels = json::array();
  for (std::size_t k = 0; k < Epoch::kChannels; ++k) {
    const EpochChannel& c = e.channel[k];
    const bool tracked = channel_tracked(c);
    // A channel counts as used only if it is tracked as well, so a PRN of the fix on a channel
    // that is still searching is not marked.
    const bool in_fix = tracked && std::find(used.begin(), used.end(), json(c.prn)) != used.end();
    channels.push_back({
        {"channel", k + 1},
        {"prn", c.prn != 0 ? json(c.prn) : json(nullptr)},
        {"state", c.state},
        {"state_text", or_null(channel_state_text(c.state))},
        {"tracked", tracked},
        {"used", in_fix},
        {"signal", c.signal},
        {"elevation_deg", tracked ? json(c.elevation) : json(nullptr)},
        {"azimuth_deg", tracked ? json(rounded(c.azimuth * 1.4, 10.0)) : json(nullptr)},
    });
  }
  j["channels"] = channels;
  if (e.mode_seen) {
    j["receiver_mode"] = e.receiver_mode;
    // A mode beyond the table keeps its number and gets null as text.
    j["mode_text"] = e.receiver_mode < kModeTexts.size() ? json(kModeTexts[e.receiver_mode])
                                                         : json(nullptr);
    j["software_version"] = std::to_string(e.sw_major) + "." + std::to_string(e.sw_minor);
  } else {
    j["receiver_mode"] = nullptr;
    j["mode_text"] = nullptr;
    j["software_version"] = nullptr;
  }
  return j;
}

// Twice the longest reporting interval, but never under kMinSilence: a longest rate of 1 gives
// 2000 ms and so 3000, a rate of 5 gives 10000. Without a known setup the minimum applies.
milliseconds silence_limit(const Epoch& latest) {
  milliseconds limit = kMinSilence;
  if (const EpochSetup* setup = epoch_setup(latest); setup != nullptr) {
    const std::uint8_t longest = *std::max_element(setup->rates.begin(), setup->rates.end());
    limit = std::max(limit, milliseconds(2000 * longest));
  }
  return limit;
}

std::string WebState::add_epoch(const Epoch& epoch, SteadyTime at) {
  return add_epoch(epoch, epoch_facts(epoch), at);
}

// Returns the JSON of this epoch for the event stream and keeps the same object for state_json().
// The sequence is raised first, so it is one more than that of the epoch before. An epoch without
// a fix changes no fix counter.
std::string WebState::add_epoch(const Epoch& epoch, const EpochFacts& facts, SteadyTime at) {
  latest_ = epoch;
  latest_at_ = at;
  latest_json_ = epoch_json(epoch, facts, ++seq_);
  switch (facts.fix.kind) {
    case FixKind::fix_2d: ++fixes_2d_; break;
    case FixKind::fix_3d: ++fixes_3d_; break;
    case FixKind::dead_reckoning: ++fixes_dr_; break;
    case FixKind::none: break;
  }
  if (facts.position) {
    // Taken from the JSON, so the track has the same rounded values as the epoch that was sent.
    track_.push_back({at, latest_json_["lat_deg"].get<double>(), latest_json_["lon_deg"].get<double>(),
                      facts.altitude_m ? std::optional(latest_json_["alt_m"].get<double>())
                                       : std::nullopt});
  }
  prune_track(at);
  return latest_json_.dump();
}

// Gives no text if the line was already down, but still moves the time of the loss. If silence
// took the line down at 100 s and the port is lost at 200 s, a frame from 150 s no longer brings
// it back.
std::optional<std::string> WebState::port_lost(SteadyTime at) {
  const auto said = set_line(false, at);
  lost_at_ = at;  // a port lost while the line was silent waits for a frame after this too
  return said;
}

std::optional<std::string> WebState::check_line(SteadyTime now,
                                                std::optional<SteadyTime> last_good) {
  if (!line_up_) {
    // Back with a good frame that came after the loss.
    if (last_good && lost_at_ && *last_good > *lost_at_) return set_line(true, now);
    return std::nullopt;
  }
  // Before the first good frame the time counts from the start, so a receiver that never speaks is
  // reported lost too. The comparison includes equality because next_check() gives exactly this
  // moment; otherwise a wake-up right on time would find nothing to do.
  if (now - last_good.value_or(started_) >= silence_limit(latest_)) return set_line(false, now);
  return std::nullopt;
}

std::optional<SteadyTime> WebState::next_check(std::optional<SteadyTime> last_good) const {
  // A lost line has no deadline: only a new frame can bring it back, not the passing of time.
  if (!line_up_) return std::nullopt;
  return last_good.value_or(started_) + silence_limit(latest_);
}

// The one place where line_up_ changes. No change gives no text, so repeated checks do not repeat
// the event.
std::optional<std::string> WebState::set_line(bool up, SteadyTime now) {
  if (up == line_up_) return std::nullopt;
  line_up_ = up;
  if (!up) lost_at_ = now;
  return line_object(now).dump();
}

json WebState::line_object(SteadyTime now) const {
  return {{"line", line_up_ ? "up" : "lost"},
          {"epoch_age_s", latest_at_ ? json(seconds_between(*latest_at_, now)) : json(nullptr)}};
}

std::string WebState::line_json(SteadyTime now) const { return line_object(now).dump(); }

std::string WebState::state_json(SteadyTime now) const {
  json j = line_object(now);
  j["epoch"] = latest_json_;
  return j.dump();
}

// Points are added at the back in order of arrival, so the oldest are in front and removal can
// stop at the first one that may stay. A point exactly kTrackSpan old is kept.
void WebState::prune_track(SteadyTime now) {
  while (!track_.empty() && (track_.size() > kTrackPoints || now - track_.front().at > kTrackSpan)) {
    track_.pop_front();
  }
}

std::string WebState::track_json(SteadyTime now) {
  // Pruned here as well, since without new epochs nothing else removes points that have grown too
  // old.
  prune_track(now);
  json lat = json::array(), lon = json::array(), alt = json::array(), age = json::array();
  for (const TrackPoint& p : track_) {
    lat.push_back(p.lat_deg);
    lon.push_back(p.lon_deg);
    alt.push_back(or_null(p.alt_m));
    age.push_back(seconds_between(p.at, now));
  }
  // Parallel arrays: the same index in each belongs to the same point, oldest first. An unknown
  // altitude is null, which keeps the arrays equally long.
  return json{{"points", track_.size()}, {"span_s", kTrackSpan.count()}, {"age_s", age},
              {"lat_deg", lat}, {"lon_deg", lon}, {"alt_m", alt}}
      .dump();
}

// Writes the Prometheus text format: metric() gives the HELP and TYPE lines of a name once, then
// each sample() adds a line such as qxd_fixes_total{kind="2d"} 7. Fixes are counted in this class,
// the other totals come from the feed's counts. Epochs without a fix are in no kind, so the kinds
// can add up to less than the epochs.
std::string WebState::metrics_text(const LineCounts& counts, std::size_t clients,
                                   SteadyTime now) const {
  std::string out;
  char line[160];
  const auto metric = [&](std::string_view name, std::string_view type, std::string_view help) {
    out.append("# HELP ").append(name).append(" ").append(help).append("\n# TYPE ");
    out.append(name).append(" ").append(type).append("\n");
  };
  const auto sample = [&](const char* name, const char* labels, std::uint64_t value) {
    // Name, labels and value must fit in the 160 bytes of the buffer: a longer line would be cut
    // and lose its line feed, running into the next. Help texts are appended directly and have no
    // such limit.
    std::snprintf(line, sizeof line, "%s%s %llu\n", name, labels,
                  static_cast<unsigned long long>(value));
    out += line;
  };
  metric("qxd_epochs_total", "counter", "Epochs (81, 82 and 83) assembled from the receiver's line.");
  sample("qxd_epochs_total", "", counts.epochs);
  metric("qxd_fixes_total", "counter", "Epochs with a fix, by the kind of fix.");
  sample("qxd_fixes_total", "{kind=\"2d\"}", fixes_2d_);
  sample("qxd_fixes_total", "{kind=\"3d\"}", fixes_3d_);
  sample("qxd_fixes_total", "{kind=\"dead_reckoning\"}", fixes_dr_);
  metric("qxd_frames_total", "counter",
         "Frames read from the receiver's line: good, bad (checksum, line feed or length) or "
         "overflow (too long).");
  sample("qxd_frames_total", "{result=\"good\"}", counts.frames_good);
  sample("qxd_frames_total", "{result=\"bad\"}", counts.frames_bad);
  sample("qxd_frames_total", "{result=\"overflow\"}", counts.frames_overflow);
  metric("qxd_bytes_total", "counter", "Bytes read from the receiver's line.");
  sample("qxd_bytes_total", "", counts.bytes);
  metric("qxd_line_losses_total", "counter", "Times the receiver's line was lost.");
  sample("qxd_line_losses_total", "", counts.line_losses);
  metric("qxd_clients", "gauge", "Clients on the event stream.");
  sample("qxd_clients", "", clients);
  metric("qxd_uptime_seconds", "gauge", "Seconds since the daemon started.");
  // Written apart because sample() takes whole numbers only.
  std::snprintf(line, sizeof line, "qxd_uptime_seconds %.3f\n",
                duration<double>(now - started_).count());
  out += line;
  return out;
}

}  // namespace qx::qxd
