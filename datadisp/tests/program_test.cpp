// The monitor as a whole: start-up, the loop's order and pacing, keys and their refusals,
// pause, screen changes, leaving, on the memory console, the fake port and a fixed clock.
#include <gtest/gtest.h>

#include "datadisp_fixture.h"

namespace qx::datadisp::testing {
namespace {

TEST_F(DatadispFixture, StartUpRequestsBothSetupRecords) {
  start();
  EXPECT_EQ(sent_hex(), "24 24 00 06 02 00 85 00 81 0A 24 24 00 06 02 00 85 01 80 0A");
}

}  // namespace
}  // namespace qx::datadisp::testing
