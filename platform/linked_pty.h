// A pseudo-terminal that a program serves from its master end, with the other end (the one a
// host opens as if it were a serial port) optionally reachable through a symbolic link at a
// path the user chose. rxsim plays the receiver on one; qxd serves NMEA on one.
//
// - The other end is put in raw mode 8N1 (no echo, no CR/LF mapping) when the pty is made; the
//   settings stay with the pty while its master is open, whoever opens it later, until a host
//   changes them (make_peer_raw() puts them back).
// - The link replaces an old symbolic link at the path, never anything else: a file, a folder
//   or a device there makes the pty fail with "PATH exists and is not a symbolic link; not
//   replacing it". It is removed when the pty goes away, unless someone re-pointed it meanwhile.
// - With PtyAccess::serial_group the other end is given to the group of the serial devices
//   (dialout) with mode 0660, so a daemon that drops to that group after opening its devices
//   (gpsd does) can still open it. That needs root or a member of the group; otherwise the pty
//   keeps the owner-only access of a new pty and access_problem() says why.
// - While no host has the other end open the master polls as hung up (POLLHUP): peer_open()
//   tells, so a server neither writes to nobody nor waits on a descriptor that is always ready.
#pragma once

#include <optional>
#include <string>

namespace qx {

enum class PtyAccess {
  owner,         // as a new pty is: its owner (and the tty group for writing)
  serial_group,  // also the group of the serial devices, read and write
};

// The group of the serial devices: "dialout".
inline constexpr const char* kSerialGroup = "dialout";

class LinkedPty {
 public:
  // Makes the pty (and the link, when given). Throws std::runtime_error with the reason.
  explicit LinkedPty(std::optional<std::string> link, PtyAccess access = PtyAccess::owner);
  ~LinkedPty();
  LinkedPty(const LinkedPty&) = delete;
  LinkedPty& operator=(const LinkedPty&) = delete;

  // The master end, non-blocking, close-on-exec; -1 after hang_up() until reopen().
  int master_fd() const { return master_; }
  // The end a host opens (/dev/pts/N).
  const std::string& path() const { return peer_path_; }
  const std::optional<std::string>& link() const { return link_; }
  // A host holds the other end open.
  bool peer_open() const;
  // Why the access asked for could not be given; empty when it was (or only owner was asked).
  const std::string& access_problem() const { return access_problem_; }

  // Puts the other end back in raw mode 8N1 (no echo, no mapping), whatever a host set on it:
  // the master's side sets the modes of the other end. The rate stays as the host set it.
  void make_peer_raw();

  // Closes the master, as a cable pull would: a host's reads see the end of the line. The link
  // stays, pointing at nothing, until reopen().
  void hang_up();
  // A new pty in the place of the old one, the link re-pointed to it. False when that failed
  // (the pty is then hung up).
  bool reopen();

 private:
  void open_pty();
  void grant_access(int peer_fd);
  void point_link();
  void remove_link();
  void close_master();

  std::optional<std::string> link_;
  PtyAccess access_;
  int master_ = -1;
  std::string peer_path_;
  std::string linked_path_;  // where the link was last pointed by us; "" when we made none
  std::string access_problem_;
};

}  // namespace qx
