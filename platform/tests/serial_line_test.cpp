// The POSIX serial port when the line is not there: failed opens, a port in use, a peer that
// hangs up, recovery by reopening, and the pacing of reopen attempts.
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "posix_serial_port.h"
#include "serial_pty.h"

namespace qx {
namespace {

using namespace std::chrono_literals;
using test::DeviceLink;
using test::Pty;
using test::read_from;

// What every operation of a port that is down must show: rx_empty() "not empty" so the next read
// fails, reads and writes failing with a non-zero error, no descriptor to wait on.
void expect_down(PosixSerialPort& port) {
  EXPECT_FALSE(port.rx_empty());
  EXPECT_EQ(port.read_byte(), SerialPort::kNoByte);
  EXPECT_NE(port.last_error(), 0);
  const std::uint8_t command[] = {0x24, 0x24, 0x00, 0x06};
  EXPECT_EQ(port.write_block(command), 0u);
  EXPECT_NE(port.last_error(), 0);
  port.flush_rx();
  EXPECT_NE(port.last_error(), 0);
  EXPECT_EQ(port.poll_fd(), -1);
  EXPECT_TRUE(port.tx_empty()) << "nothing can still be on its way";
  EXPECT_FALSE(port.is_up());
}

SerialSettings at_baud(int baud, int port_number = 0) {
  SerialSettings settings;
  settings.port_number = port_number;
  settings.baud = baud;
  return settings;
}

TEST(SerialLine, FailedOpensSetTheErrorAndLeaveThePortDown) {
  Pty pty;
  DeviceLink link;
  std::ofstream(link.dir() / "plain") << "not a tty";
  std::filesystem::create_directory(link.dir() / "folder");
  struct Row {
    const char* legend;
    std::string target;  // what COM1 points at
    SerialSettings settings;
    int error;
  };
  const Row rows[] = {
      {"missing device", (link.dir() / "nothing").string(), at_baud(9600), ENOENT},
      {"a plain file", (link.dir() / "plain").string(), at_baud(9600), ENOTTY},
      {"a directory", (link.dir() / "folder").string(), at_baud(9600), EISDIR},
      {"a port number without a device", pty.slave_path(), at_baud(9600, 2), ENODEV},
      {"a baud rate the line does not run at", pty.slave_path(), at_baud(300), EINVAL},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.legend);
    link.point_at(row.target);
    PosixSerialPort port(link.resolver());
    port.open(row.settings);
    EXPECT_EQ(port.last_error(), row.error);
    expect_down(port);
  }
}

TEST(SerialLine, NeverOpenedOrClosedIsDown) {
  PosixSerialPort never([](int) { return std::string("/dev/null/none"); });
  expect_down(never);

  Pty pty;
  DeviceLink link;
  link.point_at(pty.slave_path());
  PosixSerialPort port(link.resolver());
  port.open(at_baud(9600));
  ASSERT_EQ(port.last_error(), 0);
  port.close();
  expect_down(port);
}

TEST(SerialLine, PortInUseIsRefused) {
  Pty pty;
  DeviceLink link;
  link.point_at(pty.slave_path());

  // Another program holding the device's lock (flock holds for root too).
  const int other = ::open(pty.slave_path().c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  ASSERT_GE(other, 0);
  ASSERT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0);
  PosixSerialPort port(link.resolver());
  port.set_retry_interval(0ms);
  port.open(at_baud(9600));
  EXPECT_EQ(port.last_error(), EBUSY);
  expect_down(port);
  ::close(other);
  port.open(at_baud(9600));
  EXPECT_EQ(port.last_error(), 0);

  // A second port of ours on the same device, by another path, until the first lets go.
  PosixSerialPort second([&pty](int) { return pty.slave_path(); });
  second.set_retry_interval(0ms);
  second.open(at_baud(9600));
  EXPECT_EQ(second.last_error(), EBUSY);
  port.close();
  second.open(at_baud(9600));
  EXPECT_EQ(second.last_error(), 0);
}

TEST(SerialLine, TtyIsExclusiveOnlyWhileOpen) {
  Pty pty;
  DeviceLink link;
  link.point_at(pty.slave_path());
  // Root passes TIOCEXCL, so this descriptor can look at the flag; for other users the flag left
  // behind after close would refuse the port's own reopen.
  const int probe = ::open(pty.slave_path().c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  ASSERT_GE(probe, 0);
  PosixSerialPort port(link.resolver());
  port.open(at_baud(9600));
  ASSERT_EQ(port.last_error(), 0);
  int exclusive = 0;
  ASSERT_EQ(::ioctl(probe, TIOCGEXCL, &exclusive), 0);
  EXPECT_EQ(exclusive, 1);
  port.close();
  ASSERT_EQ(::ioctl(probe, TIOCGEXCL, &exclusive), 0);
  EXPECT_EQ(exclusive, 0);
  ::close(probe);
}

TEST(SerialLine, HungUpPeerIsAnErrorAndReopenRecoversAtANewPeer) {
  auto first = std::make_unique<Pty>();
  DeviceLink link;
  link.point_at(first->slave_path());
  PosixSerialPort port(link.resolver());
  port.set_retry_interval(0ms);
  port.open(at_baud(9600));
  ASSERT_EQ(port.last_error(), 0);
  const std::vector<std::uint8_t> hello = {0x24, 0x24};
  first->send(hello);
  ASSERT_EQ(read_from(port, hello.size()), hello);

  // The receiver goes away: its descriptor reports the hang-up, the port then shows the loss.
  first->close_master();
  pollfd pfd{port.poll_fd(), POLLIN, 0};
  ASSERT_GE(pfd.fd, 0);
  ASSERT_EQ(::poll(&pfd, 1, 1000), 1);
  EXPECT_NE(pfd.revents & POLLHUP, 0);
  EXPECT_EQ(port.write_block(hello), 0u) << "the first thing tried after the loss is a write";
  EXPECT_NE(port.last_error(), 0);
  expect_down(port);

  // Reopening while nothing is at the path fails, without ending anything.
  port.open(at_baud(9600));
  EXPECT_NE(port.last_error(), 0);
  expect_down(port);

  // A new receiver appears at the same path: the same settings reopen it.
  Pty second;
  link.point_at(second.slave_path());
  port.open(at_baud(9600));
  ASSERT_EQ(port.last_error(), 0);
  EXPECT_GE(port.poll_fd(), 0);
  const std::vector<std::uint8_t> frame = {0x24, 0x24, 0x00, 0x06, 0x02,
                                           0x00, 0x85, 0x00, 0x81, 0x0A};
  second.send(frame);
  EXPECT_EQ(read_from(port, frame.size()), frame);
  EXPECT_EQ(port.write_block(frame), frame.size());
  EXPECT_EQ(second.receive(frame.size()), frame);
}

TEST(SerialLine, ATtyThatHangsUpReadsAsEndOfFileAndIsLost) {
  Pty pty;
  DeviceLink link;
  link.point_at(pty.slave_path());
  PosixSerialPort port(link.resolver());
  port.open(at_baud(9600));
  ASSERT_EQ(port.last_error(), 0);
  const int probe = ::dup(port.poll_fd());
  ASSERT_GE(probe, 0);

  pty.close_master();
  // The premise: the hung-up tty gives read() = 0, not an error and not EAGAIN.
  std::uint8_t byte = 0;
  EXPECT_EQ(::read(probe, &byte, 1), 0);
  ::close(probe);
  // The port's first read after the hang-up marks the line lost: nothing to wait on, so a
  // program loop waits on its other inputs with a timeout instead of waking at once.
  EXPECT_FALSE(port.rx_empty());
  EXPECT_EQ(port.poll_fd(), -1);
  EXPECT_EQ(port.read_byte(), SerialPort::kNoByte);
  EXPECT_EQ(port.last_error(), EIO);
  expect_down(port);
}

TEST(SerialLine, AVirtualHangUpIsLostAndTheSameTtyReopens) {
  Pty pty;
  DeviceLink link;
  link.point_at(pty.slave_path());
  PosixSerialPort port(link.resolver());
  port.set_retry_interval(0ms);
  port.open(at_baud(9600));
  ASSERT_EQ(port.last_error(), 0);
  const int second = ::open(pty.slave_path().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(second, 0);
  if (::ioctl(second, TIOCVHANGUP) != 0) {
    const int error = errno;
    ::close(second);
    if (error == EPERM) GTEST_SKIP() << "TIOCVHANGUP needs CAP_SYS_ADMIN";
    FAIL() << "TIOCVHANGUP: " << error;
  }
  ::close(second);
  EXPECT_FALSE(port.rx_empty());
  EXPECT_EQ(port.read_byte(), SerialPort::kNoByte);
  EXPECT_NE(port.last_error(), 0);
  expect_down(port);

  // The tty itself is still there (its master is open): a reopen brings the line back.
  port.open(at_baud(9600));
  ASSERT_EQ(port.last_error(), 0);
  const std::vector<std::uint8_t> frame = {0x24, 0x24, 0x00, 0x06, 0x02,
                                           0x00, 0x85, 0x00, 0x81, 0x0A};
  pty.send(frame);
  EXPECT_EQ(read_from(port, frame.size()), frame);
}

TEST(SerialLine, ARateTheDeviceDoesNotKeepIsAnOpenError) {
  Pty pty;
  DeviceLink link;
  link.point_at(pty.slave_path());
  PosixSerialPort port(link.resolver());
  port.set_retry_interval(0ms);
  // A UART without 19200 that keeps its old 4800 after tcsetattr succeeded.
  port.set_applied_settings_hook([](termios& applied) { cfsetospeed(&applied, B4800); });
  port.open(at_baud(19200));
  EXPECT_EQ(port.last_error(), EINVAL);
  expect_down(port);
  // The rate it does keep opens.
  port.open(at_baud(4800));
  ASSERT_EQ(port.last_error(), 0);
  port.close();

  // The refused open let the device go (no lock left): without the hook 19200 opens.
  port.set_applied_settings_hook({});
  port.open(at_baud(19200));
  ASSERT_EQ(port.last_error(), 0);
  EXPECT_TRUE(port.is_up());
}

TEST(SerialLine, ReopenAttemptsArePacedPerPath) {
  DeviceLink link;
  link.point_at((link.dir() / "unplugged").string());
  PosixSerialPort port(link.resolver());
  port.set_retry_interval(1h);
  port.open(at_baud(9600));
  ASSERT_EQ(port.last_error(), ENOENT);

  // The device is back, but an attempt this soon fails at once with the previous error.
  Pty pty;
  link.point_at(pty.slave_path());
  port.open(at_baud(9600));
  EXPECT_EQ(port.last_error(), ENOENT);
  expect_down(port);

  // Another port number is another path and is not held back.
  PosixSerialPort other([&pty](int port_number) {
    return port_number == 1 ? pty.slave_path() : std::string("/nonexistent/com1");
  });
  other.set_retry_interval(1h);
  other.open(at_baud(9600, 0));
  EXPECT_EQ(other.last_error(), ENOENT);
  other.open(at_baud(9600, 1));
  EXPECT_EQ(other.last_error(), 0);
  other.close();

  // Once the interval has passed the device is tried again.
  port.set_retry_interval(0ms);
  port.open(at_baud(9600));
  EXPECT_EQ(port.last_error(), 0);
  EXPECT_TRUE(port.is_up());
}

}  // namespace
}  // namespace qx
