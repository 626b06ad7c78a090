// The fake serial port behaves like the real one where program tests rely on it: bytes in order,
// a descriptor that is readable exactly while bytes wait, injected errors, a lost line.
#include <poll.h>

#include <cerrno>
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "fake_serial_port.h"

namespace qx {
namespace {

// The zero timeout makes this a snapshot, not a wait. poll() ignores a negative descriptor, so a
// port without one counts as not readable.
bool readable(const SerialPort& port) {
  pollfd pfd{port.poll_fd(), POLLIN, 0};
  return ::poll(&pfd, 1, 0) == 1;
}

TEST(FakeSerialPort, ScriptedBytesComeInOrderAndWakeTheWait) {
  FakeSerialPort port;
  port.open(SerialSettings{});
  ASSERT_GE(port.poll_fd(), 0);
  EXPECT_TRUE(port.rx_empty());
  EXPECT_FALSE(readable(port));

  port.feed({0x24, 0x24, 0x0A});
  port.feed({0xFF});
  EXPECT_TRUE(readable(port));
  // Kept as int because read_byte() returns either a byte value or kNoByte.
  std::vector<int> got;
  while (!port.rx_empty()) got.push_back(port.read_byte());
  EXPECT_EQ(got, (std::vector<int>{0x24, 0x24, 0x0A, 0xFF}));
  EXPECT_FALSE(readable(port)) << "a drained port must not wake a wait";
  EXPECT_EQ(port.read_byte(), SerialPort::kNoByte);
  EXPECT_EQ(port.last_error(), 0);

  port.feed({1, 2, 3});
  // Flushing has to quiet the descriptor as well as empty the queue, or a wait would wake for
  // bytes that are gone.
  port.flush_rx();
  EXPECT_TRUE(port.rx_empty());
  EXPECT_FALSE(readable(port));
}

TEST(FakeSerialPort, InjectedReadErrorIsSeenOnceThroughRxEmpty) {
  FakeSerialPort port;
  port.open(SerialSettings{});
  port.feed({0x41});
  port.fail_next_read(EIO);
  EXPECT_FALSE(port.rx_empty());
  // kNoByte alone does not tell a failure from an empty port; last_error() does, and the next good
  // read sets it back to 0.
  EXPECT_EQ(port.read_byte(), SerialPort::kNoByte);
  EXPECT_EQ(port.last_error(), EIO);
  EXPECT_EQ(port.read_byte(), 0x41) << "the byte waiting is kept";
  EXPECT_EQ(port.last_error(), 0);
  EXPECT_TRUE(port.rx_empty());
}

TEST(FakeSerialPort, RecordsWritesAndShortWrites) {
  FakeSerialPort port;
  port.open(SerialSettings{});
  const std::uint8_t command[] = {0x24, 0x24, 0x00, 0x06, 0x02};
  // The limit holds for one write only: 2 bytes are taken, then all 5, so sent() shows 7. The
  // unsent rest of the first block is not queued.
  port.limit_next_write(2, EAGAIN);
  EXPECT_EQ(port.write_block(command), 2u);
  EXPECT_EQ(port.last_error(), EAGAIN);
  EXPECT_EQ(port.write_block(command), 5u);
  EXPECT_EQ(port.last_error(), 0);
  EXPECT_EQ(port.sent(), (std::vector<std::uint8_t>{0x24, 0x24, 0x24, 0x24, 0x00, 0x06, 0x02}));
}

TEST(FakeSerialPort, InjectedOpenFailureThenReopen) {
  FakeSerialPort port;
  SerialSettings settings;
  settings.baud = 4800;
  port.fail_next_open(ENOENT);
  port.open(settings);
  EXPECT_EQ(port.last_error(), ENOENT);
  EXPECT_FALSE(port.is_open());
  // Settings are kept even when the open fails, so a caller can reopen with port.settings().
  EXPECT_EQ(port.settings().baud, 4800);
  // A port that failed to open shows itself on the next read.
  EXPECT_FALSE(port.rx_empty());
  EXPECT_EQ(port.read_byte(), SerialPort::kNoByte);
  EXPECT_EQ(port.last_error(), ENOENT);
  EXPECT_EQ(port.poll_fd(), -1);
  port.close();
  port.open(settings);
  EXPECT_EQ(port.last_error(), 0);
  EXPECT_TRUE(port.is_open());
  EXPECT_TRUE(port.rx_empty());
  // A failed open counts as an attempt, which makes two opens against one close.
  EXPECT_EQ(port.open_count(), 2);
  EXPECT_EQ(port.close_count(), 1);
}

TEST(FakeSerialPort, LostLineFailsUntilReopened) {
  FakeSerialPort port;
  port.open(SerialSettings{});
  port.feed({0x24});
  port.lose_line(EIO);
  EXPECT_EQ(port.poll_fd(), -1) << "a lost line gives a wait nothing to spin on";
  EXPECT_FALSE(port.rx_empty());
  EXPECT_EQ(port.read_byte(), 0x24) << "what had arrived is still read";
  // Nothing is queued now, yet the port says "not empty", so that a loop reading until empty comes
  // upon the error.
  EXPECT_FALSE(port.rx_empty());
  EXPECT_EQ(port.read_byte(), SerialPort::kNoByte);
  EXPECT_EQ(port.last_error(), EIO);
  const std::uint8_t command[] = {0x24, 0x24};
  EXPECT_EQ(port.write_block(command), 0u);
  EXPECT_EQ(port.last_error(), EIO);
  // A refused write leaves no trace in the record.
  EXPECT_TRUE(port.sent().empty());

  port.close();
  port.open(port.settings());
  EXPECT_EQ(port.last_error(), 0);
  EXPECT_TRUE(port.rx_empty());
  // Reopening must bring back a descriptor to wait on, not just clear the error.
  EXPECT_GE(port.poll_fd(), 0);
  EXPECT_EQ(port.write_block(command), 2u);
}

}  // namespace
}  // namespace qx
