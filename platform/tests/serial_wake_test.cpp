// The wake threshold of the POSIX serial port on a real pty: a wait on poll_fd() sleeps until
// that many bytes wait, reads still take what is there, an empty line is still "nothing yet"
// (not a hang-up), a hang-up still wakes the wait, and the threshold outlives a reopen.
#include <poll.h>

#include <cerrno>
#include <cstdint>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "posix_serial_port.h"
#include "serial_pty.h"

namespace qx {
namespace {

using test::DeviceLink;
using test::Pty;
using test::read_from;

// Whether poll_fd() is readable within `ms`.
bool wakes(const SerialPort& port, int ms = 200) {
  pollfd p{port.poll_fd(), POLLIN, 0};
  return p.fd >= 0 && ::poll(&p, 1, ms) == 1;
}

std::vector<std::uint8_t> bytes(std::size_t count, std::uint8_t first = 1) {
  std::vector<std::uint8_t> out(count);
  for (std::size_t i = 0; i < count; ++i) out[i] = static_cast<std::uint8_t>(first + i);
  return out;
}

TEST(SerialWakeThreshold, AWaitSleepsUntilThatManyBytesWait) {
  DeviceLink link;
  Pty pty;
  link.point_at(pty.slave_path());
  PosixSerialPort port(link.resolver());
  port.set_wake_threshold(10);
  port.open({0, 9600, 4096, 4096});
  ASSERT_EQ(port.last_error(), 0);

  pty.send(bytes(4));
  EXPECT_FALSE(wakes(port));
  // A read takes the four that are there; nothing more is "nothing yet", not a lost line.
  EXPECT_EQ(read_from(port, 4), bytes(4));
  EXPECT_EQ(port.read_byte(), SerialPort::kNoByte);
  EXPECT_EQ(port.last_error(), 0);
  EXPECT_TRUE(port.is_up());

  pty.send(bytes(9, 20));
  EXPECT_FALSE(wakes(port));
  pty.send(bytes(1, 29));
  EXPECT_TRUE(wakes(port));
  EXPECT_EQ(read_from(port, 10), bytes(10, 20));

  // Back to every byte.
  port.set_wake_threshold(1);
  pty.send(bytes(1, 40));
  EXPECT_TRUE(wakes(port));
  EXPECT_EQ(read_from(port, 1), bytes(1, 40));

  // Past 255 it is 255, the most a tty counts.
  port.set_wake_threshold(1000);
  pty.send(bytes(254));
  EXPECT_FALSE(wakes(port));
  pty.send(bytes(1));
  EXPECT_TRUE(wakes(port));
}

TEST(SerialWakeThreshold, OutlivesAReopenAndAHangUpStillWakes) {
  DeviceLink link;
  auto pty = std::make_unique<Pty>();
  link.point_at(pty->slave_path());
  PosixSerialPort port(link.resolver());
  port.open({0, 9600, 4096, 4096});
  port.set_wake_threshold(8);
  port.close();
  port.open({0, 9600, 4096, 4096});
  ASSERT_EQ(port.last_error(), 0);
  pty->send(bytes(7));
  EXPECT_FALSE(wakes(port));

  pty->close_master();  // the receiver hangs up with fewer bytes than the threshold sent
  EXPECT_TRUE(wakes(port));
  read_from(port, 7);  // whatever the hang-up left
  EXPECT_EQ(port.read_byte(), SerialPort::kNoByte);
  EXPECT_NE(port.last_error(), 0);
  EXPECT_FALSE(port.is_up());
}

}  // namespace
}  // namespace qx
