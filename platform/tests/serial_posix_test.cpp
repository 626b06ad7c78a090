// The POSIX serial port on a real pty pair: settings, bytes both ways, buffers and writes.
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <numeric>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "posix_serial_port.h"
#include "serial_pty.h"

namespace qx {
namespace {

using test::DeviceLink;
using test::Pty;
using test::read_from;

// The values of the two variables are passed in as arguments, so the rows need not touch the real
// environment; nullptr stands for an unset variable. An empty result means that the port number
// has no device.
TEST(SerialDevicePath, MapsPortNumbersToDevices) {
  struct Row {
    const char* legend;
    int port;
    const char* com1;
    const char* com2;
    std::string expected;
  };
  const Row rows[] = {
      {"COM1 default", 0, nullptr, nullptr, "/dev/ttyS0"},
      {"COM2 default", 1, nullptr, nullptr, "/dev/ttyS1"},
      {"COM1 from its variable", 0, "/dev/ttyUSB0", "/dev/pts/9", "/dev/ttyUSB0"},
      {"COM2 from its variable", 1, "/dev/ttyUSB0", "/dev/pts/9", "/dev/pts/9"},
      {"an empty variable means the default", 0, "", nullptr, "/dev/ttyS0"},
      {"the other port's variable is not used", 1, "/dev/ttyUSB0", nullptr, "/dev/ttyS1"},
      {"no COM3", 2, "/dev/a", "/dev/b", ""},
      {"no negative port", -1, "/dev/a", "/dev/b", ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.legend);
    EXPECT_EQ(serial_device_path(row.port, row.com1, row.com2), row.expected);
  }
}

class PtyPortTest : public ::testing::Test {
 protected:
  // The link must point at the pty before open_at() runs. The port is declared after the link
  // because it takes its resolver from it, and so it is also destroyed before the link and the
  // pty.
  PtyPortTest() : port_(link_.resolver()) { link_.point_at(pty_.slave_path()); }

  // Returns void because the ASSERT macros need that. A small rx_buffer forces refills.
  void open_at(int baud, std::size_t rx_buffer = 4096) {
    SerialSettings settings;
    settings.baud = baud;
    settings.rx_buffer_size = rx_buffer;
    port_.open(settings);
    ASSERT_EQ(port_.last_error(), 0);
  }

  Pty pty_;
  DeviceLink link_;
  PosixSerialPort port_;
};

TEST_F(PtyPortTest, SetsRaw8N1AtEachBaudWithoutFlowControl) {
  // A descriptor of our own on the same tty sees the settings the port applied.
  const int slave = ::open(pty_.slave_path().c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  // Opened before the port, which makes the tty exclusive while it is open; after that, an open by
  // a user other than root would be refused.
  ASSERT_GE(slave, 0);
  struct Row {
    int baud;
    speed_t speed;
  };
  for (const Row row : {Row{1200, B1200}, Row{2400, B2400}, Row{4800, B4800}, Row{9600, B9600},
                        Row{19200, B19200}}) {
    SCOPED_TRACE(row.baud);
    // From the second row on this reopens a port that is still open, so the new rate has to
    // replace the old one.
    open_at(row.baud);
    EXPECT_EQ(port_.settings().baud, row.baud);
    termios tio{};
    ASSERT_EQ(::tcgetattr(slave, &tio), 0);
    EXPECT_EQ(cfgetospeed(&tio), row.speed);
    EXPECT_EQ(cfgetispeed(&tio), row.speed);
    EXPECT_EQ(tio.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
    EXPECT_EQ(tio.c_cflag & (PARENB | CSTOPB | CRTSCTS), 0u);
    EXPECT_EQ(tio.c_cflag & (CLOCAL | CREAD), static_cast<tcflag_t>(CLOCAL | CREAD));
    // Each of these flags would swallow or change bytes: IXON takes XON and XOFF out of the
    // stream, ICRNL turns CR into LF, ISTRIP cuts the eighth bit.
    EXPECT_EQ(tio.c_iflag & (IXON | IXOFF | IXANY | ICRNL | INLCR | IGNCR | ISTRIP), 0u);
    EXPECT_EQ(tio.c_oflag & OPOST, 0u);
    EXPECT_EQ(tio.c_lflag & (ICANON | ECHO | ISIG | IEXTEN), 0u);
    EXPECT_EQ(tio.c_cc[VMIN], 1);
    EXPECT_EQ(tio.c_cc[VTIME], 0);
    const int flags = ::fcntl(port_.poll_fd(), F_GETFL);
    // With O_NONBLOCK a read on an empty line returns at once in spite of VMIN 1.
    EXPECT_NE(flags & O_NONBLOCK, 0);
    EXPECT_NE(::fcntl(port_.poll_fd(), F_GETFD) & FD_CLOEXEC, 0);
  }
  ::close(slave);
}

TEST_F(PtyPortTest, CarriesEveryByteValueBothWays) {
  open_at(9600);
  EXPECT_EQ(port_.device_path(), link_.path());
  // All 256 values: line feeds, carriage returns, XON/XOFF, ^C and 0xFF must pass untouched.
  std::vector<std::uint8_t> all(256);
  std::iota(all.begin(), all.end(), std::uint8_t{0});

  EXPECT_TRUE(port_.rx_empty());
  pty_.send(all);
  EXPECT_EQ(read_from(port_, all.size()), all);
  EXPECT_EQ(port_.last_error(), 0);
  EXPECT_TRUE(port_.rx_empty());
  EXPECT_EQ(port_.read_byte(), SerialPort::kNoByte);
  EXPECT_EQ(port_.last_error(), 0) << "nothing waiting is no error";

  EXPECT_EQ(port_.write_block(all), all.size());
  EXPECT_EQ(port_.last_error(), 0);
  EXPECT_EQ(pty_.receive(all.size()), all);
  EXPECT_TRUE(port_.tx_empty()) << "a pty's output queue always reads empty";
  // Writing nothing is a success with count 0, not an error.
  EXPECT_EQ(port_.write_block({}), 0u);
  EXPECT_EQ(port_.last_error(), 0);
}

TEST_F(PtyPortTest, PollFdIsReadableOnlyWhileBytesWait) {
  open_at(9600);
  pollfd pfd{port_.poll_fd(), POLLIN, 0};
  ASSERT_GE(pfd.fd, 0);
  EXPECT_EQ(::poll(&pfd, 1, 0), 0);
  const std::uint8_t byte[] = {0x24};
  pty_.send(byte);
  EXPECT_EQ(::poll(&pfd, 1, 1000), 1);
  EXPECT_FALSE(port_.rx_empty());
  EXPECT_EQ(port_.read_byte(), 0x24);
  // The descriptor only knows of bytes in the kernel. One byte was sent and read, so none is left
  // there.
  EXPECT_EQ(::poll(&pfd, 1, 0), 0);
}

TEST_F(PtyPortTest, SmallReceiveBufferRefillsInOrder) {
  // With room for 3 bytes the ten need at least four fills, and order must hold across each of
  // them.
  open_at(4800, 3);
  const std::vector<std::uint8_t> bytes = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  pty_.send(bytes);
  EXPECT_EQ(read_from(port_, bytes.size()), bytes);
}

TEST_F(PtyPortTest, FlushDropsUserAndKernelBytes) {
  open_at(9600, 2);
  const std::vector<std::uint8_t> stale = {1, 2, 3, 4, 5};
  pty_.send(stale);
  // Wait until the kernel holds all five, then take one: one more sits in the user buffer.
  for (int i = 0; i < 100; ++i) {
    int waiting = 0;
    // FIONREAD counts the waiting bytes without taking them. The loop gives them up to a second,
    // 100 times 10 ms, to arrive.
    ASSERT_EQ(::ioctl(port_.poll_fd(), FIONREAD, &waiting), 0);
    if (waiting == 5) break;
    ::usleep(10'000);
  }
  ASSERT_EQ(port_.read_byte(), 1);
  // With a buffer of 2 the read above took in 1 and 2, so 2 waits in the port and 3, 4, 5 in the
  // kernel. Flushing just one of these places would let a stale byte come out ahead of 0x42.
  port_.flush_rx();
  EXPECT_EQ(port_.last_error(), 0);
  EXPECT_TRUE(port_.rx_empty());
  const std::uint8_t fresh[] = {0x42};
  pty_.send(fresh);
  EXPECT_EQ(read_from(port_, 1), std::vector<std::uint8_t>{0x42});
}

TEST_F(PtyPortTest, FullQueueAcceptsWhatFitsAndSaysSo) {
  open_at(19200);
  // Nobody reads the master: the pty's queue fills long before a megabyte.
  std::vector<std::uint8_t> block(1 << 20);
  // Since 7 is odd, the pattern runs through all 256 values before it repeats, so a few lost or
  // doubled bytes show up as a mismatch.
  for (std::size_t i = 0; i < block.size(); ++i) block[i] = static_cast<std::uint8_t>(i * 7);
  const std::size_t accepted = port_.write_block(block);
  EXPECT_GT(accepted, 0u);
  ASSERT_LT(accepted, block.size());
  // A partial write gives both a count and an error, so a caller needs the count to know where to
  // go on.
  EXPECT_EQ(port_.last_error(), EAGAIN);
  // Exactly the accepted bytes went out, in order.
  const auto got = pty_.receive(block.size(), std::chrono::milliseconds(200));
  // The receive asked for the whole block, so bytes sent beyond the accepted count would show
  // here.
  ASSERT_EQ(got.size(), accepted);
  EXPECT_TRUE(std::equal(got.begin(), got.end(), block.begin()));
  // With room again a command goes out whole.
  const std::vector<std::uint8_t> command(24, 0x55);
  // Reading the master has emptied the queue, and the earlier EAGAIN must not stick to the port.
  EXPECT_EQ(port_.write_block(command), command.size());
  EXPECT_EQ(port_.last_error(), 0);
  EXPECT_EQ(pty_.receive(command.size()), command);
}

TEST_F(PtyPortTest, ReopenWithOtherSettingsReplacesThePort) {
  open_at(9600);
  // There is no close() in between: the port has to let go of its own hold on the device first, or
  // it would find the device in use.
  open_at(2400);
  EXPECT_EQ(port_.settings().baud, 2400);
  const std::vector<std::uint8_t> bytes = {0x24, 0x24, 0x00};
  pty_.send(bytes);
  // The settings alone would not prove that the new descriptor is the one in use; bytes passing
  // through it do.
  EXPECT_EQ(read_from(port_, bytes.size()), bytes);
}

}  // namespace
}  // namespace qx
