// The SYSTEM CONFIG menu, its baud rate sub-menu, "rxdisp.cfg" and the apply step.
#include <gtest/gtest.h>

#include "config_menu.h"
#include "datadisp_fixture.h"
#include "system_config.h"

namespace qx::datadisp::testing {
namespace {

TEST(SystemConfigFile, ThreeBytesInRange) {
  const Bytes bytes{1, 3, 1};
  const auto config = parse_system_config(bytes);
  ASSERT_TRUE(config.has_value());
  EXPECT_EQ(config->display_mode, 1);
  EXPECT_EQ(config->baud_index, 3);
  EXPECT_EQ(config->comm_port, 1);
}

}  // namespace
}  // namespace qx::datadisp::testing
