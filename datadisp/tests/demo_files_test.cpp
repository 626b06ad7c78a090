// The files make demo seeds its working folder with (scripts/demo-files/) are what datadisp
// itself saves for the simulator's starting setup: rates 1, 1, 1, 5, PDOP cutoff 12.00, mask
// 10 degrees, latitude/longitude in metres, WGS-84, speed and heading in km/h, automatic 2D/3D,
// UTC, dead reckoning allowed, stored in RAM; its start position (37.752 N, 122.5 W, 10 m) as the
// initial position; and every data log item and raw log message selected.
// UPDATE_GOLDEN=1 writes them again from these values.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "log_config.h"
#include "log_config_format.h"
#include "setup_format.h"
#include "setup_screen.h"
#include "setup_values.h"
#include "system_config.h"

namespace qx::datadisp {
namespace {

using Bytes = std::vector<std::uint8_t>;

const std::filesystem::path kDemoFiles = std::filesystem::path(QX_DEMO_FILES_DIR);

SetupValues simulator_start() {
  SetupValues v;
  v.init_latitude = 37.752;
  v.init_longitude = -122.5;
  v.init_altitude = 10;
  recompute_position_forms(v);
  v.rate_81 = 1;
  v.rate_82 = 1;
  v.rate_83 = 1;
  v.rate_84 = 5;
  v.pdop_cutoff = 1200;
  v.mask_angle = 10;
  v.setup_store = 1;  // RAM
  v.dead_reckoning = 1;
  v.raw_log_name = "demo.raw";
  v.data_log_name = "demo.dat";
  return v;
}

void check_golden(const std::string& name, const Bytes& expected) {
  SCOPED_TRACE(name);
  const std::filesystem::path file = kDemoFiles / name;
  if (const char* update = std::getenv("UPDATE_GOLDEN"); update && std::string(update) == "1") {
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(expected.data()),
               static_cast<std::streamsize>(expected.size()));
  }
  std::ifstream in(file, std::ios::binary);
  ASSERT_TRUE(in) << file << " is missing";
  const Bytes stored{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  EXPECT_EQ(stored, expected);
}

TEST(DemoFiles, AreWhatTheMonitorSavesForTheSimulatorsStart) {
  const SetupValues v = simulator_start();
  EXPECT_EQ(v.init_zone, 10);
  EXPECT_EQ(v.init_hemisphere, "N");
  check_golden("setup.dat", setup_file_bytes(v));

  LogConfig every;
  every.item.fill(1);
  const auto logs = encode_log_config(every);
  check_golden("logs.dat", Bytes(logs.begin(), logs.end()));

  SystemConfig config;
  config.display_mode = 0;  // colour
  config.baud_index = 3;    // 9600, the simulator's rate
  config.comm_port = 0;     // COM1
  const auto cfg = encode_system_config(config);
  check_golden("rxdisp.cfg", Bytes(cfg.begin(), cfg.end()));
}

}  // namespace
}  // namespace qx::datadisp
