// The datagram sender against real sockets: what arrives, and the errno of each way a peer can
// be missing.
#include "datagram_socket.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <gtest/gtest.h>

#include "scratch_dir.h"

namespace qx {
namespace {

const std::uint8_t kBytes[] = {1, 2, 3, 0, 255};

TEST(DatagramSocket, ADatagramArrivesWholeAtTheBoundPath) {
  test::ScratchDir dir("qx-dgram");
  const std::string path = dir / "s";
  UnixDatagramSender sender;
  {
    UnixDatagramReceiver receiver(path);
    EXPECT_EQ(sender.send_to(path, kBytes), 0);
    EXPECT_EQ(receiver.receive(5000), std::basic_string<std::uint8_t>(kBytes, sizeof kBytes));
  }
  EXPECT_EQ(sender.send_to(path, kBytes), ENOENT);  // the receiver went with its socket file
  {
    UnixDatagramReceiver again(path);  // a peer that comes back is reached by the same sender
    EXPECT_EQ(sender.send_to(path, kBytes), 0);
    EXPECT_EQ(again.receive(5000).size(), sizeof kBytes);
  }
}

TEST(DatagramSocket, EachMissingPeerHasItsErrno) {
  test::ScratchDir dir("qx-dgram");
  UnixDatagramSender sender;
  EXPECT_EQ(sender.send_to(dir / "none", kBytes), ENOENT);
  EXPECT_EQ(sender.send_to(std::string(unix_socket_path_limit() + 1, 'x'), kBytes), ENAMETOOLONG);

  // A socket file that nobody listens on any more (a chronyd that was killed).
  const std::string stale = dir / "stale";
  const int fd = ::socket(AF_UNIX, SOCK_DGRAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strcpy(address.sun_path, stale.c_str());
  ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  ::close(fd);
  EXPECT_EQ(sender.send_to(stale, kBytes), ECONNREFUSED);

  // A peer that does not read: the sender does not block, it says EAGAIN.
  UnixDatagramReceiver deaf(dir / "deaf");
  int error = 0;
  for (int i = 0; i < 100000 && error == 0; ++i) error = sender.send_to(dir / "deaf", kBytes);
  EXPECT_EQ(error, EAGAIN);
}

}  // namespace
}  // namespace qx
