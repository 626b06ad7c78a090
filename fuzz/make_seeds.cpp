// Writes the fuzz targets' seed corpus: frames and short raw logs from the simulated receiver,
// the host commands from the protocol's encoders, the sample almanac, two "sched.dat" files
// computed from it, the monitor's three-byte "rxdisp.cfg", 72-byte "logs.dat" and "setup.dat",
// and the logs as recipes for the targets that build their frames from one.
// Usage: make_seeds SAMPLE_ALM OUT_DIR (one folder per target under OUT_DIR, replaced).
// scripts/fuzz-seeds runs it; the output is kept in fuzz/corpus.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "clock.h"
#include "commands.h"
#include "frame.h"
#include "receiver.h"
#include "schedule.h"
#include "setup_format.h"
#include "transmitter.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;
using namespace qx;

// A file that cannot be opened gives an empty vector rather than an error, so the caller has to
// check the size, as main does for the almanac.
Bytes read_all(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Takes the frame by value, so the checksum goes into a copy. Only the first c.size bytes of its
// buffer become the seed; the unused tail is left out.
Bytes command(CommandFrame c) {
  store_checksum(c);
  return Bytes(c.bytes.begin(), c.bytes.begin() + static_cast<std::ptrdiff_t>(c.size));
}

Bytes join(const std::vector<Bytes>& parts) {
  Bytes all;
  for (const Bytes& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

rxsim::ReceiverConfig config_for(const Bytes& almanac) {
  rxsim::ReceiverConfig config;
  config.start = {37.752, -122.5, 10.0};
  config.start_utc_ms = 1348768800000;  // 2012-09-27T18:00:00Z, the sample almanac's week
  config.speed_mps = 12.0;
  config.heading_deg = 45.0;
  config.factory_setup.rates = {1, 1, 1, 1};
  // The copy stops at the shorter of the two, so a short almanac leaves the rest of the frame as
  // it was and a long one cannot run past its end.
  for (std::size_t i = 0; i < config.almanac_frame.size() && i < almanac.size(); ++i) {
    config.almanac_frame[i] = almanac[i];
  }
  return config;
}

// `epochs` seconds of the receiver as a raw log holds them, through the fault injector.
Bytes raw_log(const Bytes& almanac, int epochs, const rxsim::FaultRates& faults) {
  rxsim::Receiver receiver(config_for(almanac));
  // One transmitter serves the whole log; the sink below refers to it, so it must outlive every
  // advance call.
  rxsim::Transmitter tx(0.0, faults);
  const rxsim::Receiver::Sink send = [&](rxsim::Frame f) { tx.enqueue(f); };
  Bytes log;
  for (int i = 0; i < epochs; ++i) {
    // The first pass advances by 0 ms and each later one by a second, so 8 epochs cover 7 seconds
    // of receiver time.
    receiver.advance(i == 0 ? 0 : 1000, send);
    // Emptied after each step, so the log holds the bytes in the order of the epochs.
    const Bytes bytes = tx.take_due(0);
    log.insert(log.end(), bytes.begin(), bytes.end());
  }
  return log;
}

// The receiver's frames once it navigates: the last of each periodic type, 85 both records, 86.
std::map<std::string, Bytes> receiver_frames(const Bytes& almanac) {
  rxsim::Receiver receiver(config_for(almanac));
  std::map<std::string, Bytes> last;
  // The key comes from the type byte at offset 4: a frame of type 0x81 is kept as "msg81", and a
  // later one of that type replaces it. The same sink takes what the restart below sends, so such
  // a frame also replaces an earlier one of its type.
  const rxsim::Receiver::Sink keep = [&](rxsim::Frame f) {
    char name[16];
    std::snprintf(name, sizeof name, "msg%02x", f[4]);
    last[name] = Bytes(f.begin(), f.end());
  };
  receiver.advance(0, keep);
  for (int i = 0; i < 10; ++i) receiver.advance(1000, keep);
  // Asked for directly and given names of their own, so that the two records of type 85 do not
  // overwrite each other or "msg85".
  last["msg85_ram"] = receiver.output_message(0x85, 0);
  last["msg85_nvram"] = receiver.output_message(0x85, 1);
  last["msg86"] = receiver.output_message(0x86, 0);
  // The announcement of a changed setup record comes after a restart.
  receiver.handle_command(command(restart_command(0)), keep);
  return last;
}

// The position commands give nearly the same place in three forms. The geodetic one is in units of
// 1e-7 degree: 377520000 is 37.752 and -1225000000 is -122.5, the start used in config_for. The
// ECEF figures are that point in metres, and the UTM ones lie close to it in zone 10.
std::map<std::string, Bytes> host_commands() {
  SetupCommandFields setup;
  setup.setup_store = 1;
  setup.rate_81 = 1;
  setup.rate_83 = 5;
  setup.pdop_cutoff = 1200;
  setup.mask_angle = 10;
  setup.flags = 0x04;
  return {
      {"setup", command(setup_command(setup))},
      {"request_85_0", command(message_request(0x85, 0))},
      {"request_81_utm", command(message_request(0x81, 0x63))},
      {"position_geodetic", command(position_init_geodetic(0, 377520000, -1225000000, 10))},
      {"position_ecef", command(position_init_ecef(-2713006, -4258567, 3883722))},
      {"position_utm", command(position_init_utm(4178000, 544000, 10, 10, 0x00))},
      {"time", command(time_init(2012, 9, 27, 18, 0, 0))},
      {"altitude", command(altitude_command(0, 10))},
      {"restart", command(restart_command(2))},
      {"port2_baud", command(port2_baud_command(1))},
  };
}

// "sched.dat" as the satellite status screen saves it, from the sample almanac.
Bytes schedule_file(const fs::path& almanac, const fs::path& scratch, LocalTime date,
                    ScheduleSetup setup) {
  fs::create_directories(scratch);
  // The schedule code looks for its almanac in a folder under this fixed name, so the sample is
  // copied there whatever its own name is.
  fs::copy_file(almanac, scratch / "1032.alm", fs::copy_options::overwrite_existing);
  Schedule schedule;
  // The date comes from the caller, not from today's clock, so the seed does not change with the
  // day it is made.
  FixedClock clock(date);
  // A failed computation returns no bytes, and write_seeds then leaves that seed out instead of
  // storing an empty file.
  if (compute_schedule(schedule, setup, clock, scratch) != ScheduleResult::computed) return {};
  return read_all(scratch / kScheduleFileName);
}

// A log as the recipe of the fuzz targets that read one (fuzz/frame_recipe.h): a selector byte
// (the index of the frame's size in `totals`) and the body of each frame of those types; the
// frames of other types and the bytes between frames are left out.
Bytes recipe_of(const Bytes& log, std::span<const std::size_t> totals) {
  Bytes recipe;
  std::size_t pos = 0;
  while (pos + 5 <= log.size()) {
    if (log[pos] != '$' || log[pos + 1] != '$') {
      ++pos;
      continue;
    }
    const std::size_t total = static_cast<std::size_t>(log[pos + 2] << 8 | log[pos + 3]) + 4;
    const std::size_t kind = static_cast<std::size_t>(log[pos + 4] - 0x81);
    if (pos + total > log.size()) break;
    if (log[pos + 4] >= 0x81 && kind < totals.size() && totals[kind] == total) {
      recipe.push_back(static_cast<std::uint8_t>(kind));
      recipe.insert(recipe.end(), log.begin() + static_cast<std::ptrdiff_t>(pos + 5),
                    log.begin() + static_cast<std::ptrdiff_t>(pos + total - 2));
    }
    pos += total;
  }
  return recipe;
}

// "setup.dat" as the setup values screen saves it: the defaults with names, and a set of
// every kind of value (UTM, rates, southern hemisphere, local time).
std::map<std::string, Bytes> setup_files() {
  datadisp::SetupValues plain;
  plain.raw_log_name = "raw1.log";
  plain.data_log_name = "oem1.log";
  datadisp::SetupValues utm;
  utm.init_latitude = -33.9;
  utm.init_longitude = 151.2;
  utm.init_ecef_x = -4646000;
  utm.init_ecef_y = 2553000;
  utm.init_ecef_z = -3539000;
  utm.init_northing = 6245000;
  utm.init_hemisphere = "S";
  utm.init_easting = 334000;
  utm.init_altitude = 40;
  utm.init_zone = 56;
  utm.rate_81 = 1;
  utm.rate_82 = 1;
  utm.rate_83 = 1;
  utm.rate_84 = 5;
  utm.pdop_cutoff = 1200;
  utm.mask_angle = 10;
  utm.setup_store = 1;
  utm.position_format = 3;
  utm.velocity_units = 3;
  utm.local_offset = 40;
  utm.local_time = 1;
  utm.raw_log_name = "demo.raw";
  utm.data_log_name = "demo.dat";
  const Bytes names_only = datadisp::setup_file_bytes(datadisp::SetupValues{});
  return {{"named_defaults", datadisp::setup_file_bytes(plain)},
          {"utm_south_rates", datadisp::setup_file_bytes(utm)},
          {"no_names", Bytes(names_only.begin(), names_only.begin() + datadisp::kSetupFixedBytes)}};
}

void write_seeds(const fs::path& out, const std::string& target,
                 const std::map<std::string, Bytes>& seeds) {
  const fs::path dir = out / target;
  // Clears the target's whole folder first, so seeds that were renamed or dropped do not linger.
  // Files added there by hand are lost too.
  fs::remove_all(dir);
  fs::create_directories(dir);
  for (const auto& [name, bytes] : seeds) {
    if (bytes.empty()) continue;
    std::ofstream(dir / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: make_seeds SAMPLE_ALM OUT_DIR\n");
    return 2;
  }
  const fs::path sample = argv[1];
  const fs::path out = argv[2];
  const Bytes almanac = read_all(sample);
  if (almanac.size() != 1032) {
    std::fprintf(stderr, "make_seeds: %s is not a 1032-byte almanac frame\n", argv[1]);
    return 1;
  }

  const std::map<std::string, Bytes> frames = receiver_frames(almanac);
  const Bytes clean = raw_log(almanac, 8, {});
  rxsim::FaultRates faults;
  faults.corrupt = 0.002;
  faults.garbage = 0.2;
  faults.drop = 0.1;
  faults.seed = 7;
  const Bytes damaged = raw_log(almanac, 8, faults);
  const Bytes with_almanac = join({raw_log(almanac, 2, {}), frames.at("msg86"), raw_log(almanac, 2, {})});

  std::map<std::string, Bytes> streams = frames;
  streams["log_clean"] = clean;
  streams["log_damaged"] = damaged;
  std::map<std::string, Bytes> logs{{"log_clean", clean}, {"log_damaged", damaged}, {"log_with_almanac", with_almanac}};

  std::map<std::string, Bytes> commands = host_commands();
  Bytes all_commands;
  for (const auto& [name, bytes] : commands) all_commands.insert(all_commands.end(), bytes.begin(), bytes.end());
  commands["all_commands"] = all_commands;

  const fs::path scratch = out / ".scratch";
  std::map<std::string, Bytes> schedules{
      {"sched_mask10", schedule_file(sample, scratch / "a", {2012, 9, 27, 18, 0, 0}, {37.752, -122.5, 10})},
      {"sched_mask40_south", schedule_file(sample, scratch / "b", {2012, 9, 30, 6, 0, 0}, {-33.9, 151.2, 40})},
  };
  fs::remove_all(scratch);

  write_seeds(out, "fuzz_frame_reader", streams);
  write_seeds(out, "fuzz_console_frame_reader", streams);
  write_seeds(out, "fuzz_decode_message", frames);
  write_seeds(out, "fuzz_log_frame_scanner", logs);
  write_seeds(out, "fuzz_rawconv", logs);
  constexpr std::size_t kExportTotals[] = {kMsg81Total, kMsg82Total, kMsg83Total, kMsg84Total,
                                           kMsg85Total};
  constexpr std::size_t kPlotTotals[] = {kMsg81Total, kMsg82Total, kMsg83Total, kMsg84Total};
  std::map<std::string, Bytes> export_recipes, plot_recipes;
  for (const auto& [name, bytes] : logs) {
    export_recipes[name] = recipe_of(bytes, kExportTotals);
    plot_recipes[name] = recipe_of(bytes, kPlotTotals);
  }
  write_seeds(out, "fuzz_nmea_exports", export_recipes);
  write_seeds(out, "fuzz_rawplot", plot_recipes);
  write_seeds(out, "fuzz_setup_file", setup_files());
  // rawarch reads the same bytes as a log and as a GeoPackage geometry: a point without an
  // envelope and a line string with one are added to the logs.
  std::map<std::string, Bytes> archive_inputs = logs;
  archive_inputs["blob_point"] = {'G', 'P', 0, 0x01, 0xE6, 0x10, 0, 0, 1, 1, 0, 0, 0,
                                  0, 0, 0, 0, 0, 0, 0x24, 0x40, 0, 0, 0, 0, 0, 0, 0x34, 0x40};
  Bytes line = {'G', 'P', 0, 0x03, 0xE6, 0x10, 0, 0};
  line.resize(line.size() + 32, 0);
  line = join({line, {1, 2, 0, 0, 0, 2, 0, 0, 0}, Bytes(32, 0)});
  archive_inputs["blob_line"] = line;
  write_seeds(out, "fuzz_rawarch", archive_inputs);
  write_seeds(out, "fuzz_rxsim_commands", commands);
  write_seeds(out, "fuzz_load_almanac_pages", {{"sample_alm", almanac}, {"msg86", frames.at("msg86")}});
  write_seeds(out, "fuzz_load_orbits", {{"sample_alm", almanac}, {"msg86_after_garbage", join({{0x24, 0x11}, almanac})}});
  write_seeds(out, "fuzz_load_schedule", schedules);
  // rxdisp.cfg: display mode, baud index, port.
  write_seeds(out, "fuzz_system_config", {{"colour_9600_com1", {0x00, 0x03, 0x00}}, {"mono_9600_com2", {0x01, 0x03, 0x01}}});
  // logs.dat: 36 little-endian 16-bit flags.
  Bytes all_on, alternate;
  for (int i = 0; i < 36; ++i) {
    all_on.insert(all_on.end(), {0x01, 0x00});
    alternate.insert(alternate.end(), {static_cast<std::uint8_t>(i % 2), 0x00});
  }
  write_seeds(out, "fuzz_log_config", {{"all_on", all_on}, {"alternate", alternate}});
  return 0;
}
