// Test data for the gpsd end-to-end test, which needs what a shell cannot easily make:
//   nmea_feed log FILE        writes a crafted raw log: 3D fixes on four satellites, all four
//                             tracked, then 2D fixes on three, then 3D fixes whose 82 knows no
//                             date (year 0)
//   nmea_feed serve FILE LINK serves FILE's sentences on a pty behind LINK once LINK.go
//                             exists, one epoch (from a GGA to the next) every 200 ms, the
//                             way a receiver sends them, then keeps the pty until killed
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "crafted_logs.h"
#include "linked_pty.h"

namespace {

int write_log(const char* path) {
  std::vector<qx::test::CraftedSecond> seconds;
  for (int s = 1; s <= 10; ++s) seconds.push_back(qx::test::second_at(s).tracking(4));
  // A 2D fix on three satellites, as a receiver without a fourth makes one (gpsd takes a fix of
  // four or more as 3D from the RMC, whatever GGA and GSA say).
  for (int s = 11; s <= 20; ++s)
    seconds.push_back(qx::test::second_at(s).tracking(4).flags_of(0x10).sats_of(3));
  for (int s = 21; s <= 25; ++s) seconds.push_back(qx::test::second_at(s).tracking(4).year_of(0));
  const qx::test::Bytes log = qx::test::crafted_stream(seconds);
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(log.data()), static_cast<std::streamsize>(log.size()));
  return out.good() ? 0 : 1;
}

// Writes all of `text` to the non-blocking master, waiting while the pty is full.
bool put(int fd, const std::string& text) {
  for (std::size_t done = 0; done < text.size();) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
  return true;
}

int serve(const char* path, const char* link) {
  std::ifstream in(path, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::string> epochs;
  for (std::size_t at = 0; at < text.size();) {
    std::size_t next = text.find("$GPGGA", at + 1);
    if (next == std::string::npos) next = text.size();
    epochs.push_back(text.substr(at, next - at));
    at = next;
  }
  if (epochs.empty()) return 1;
  qx::LinkedPty pty(std::string(link), qx::PtyAccess::serial_group);
  std::cout << pty.path() << std::endl;
  const std::string go = std::string(link) + ".go";
  while (::access(go.c_str(), F_OK) != 0) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  for (const std::string& epoch : epochs) {
    put(pty.master_fd(), epoch);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
  for (;;) ::pause();
}

}  // namespace

int main(int argc, char** argv) {
  const std::string what = argc > 1 ? argv[1] : "";
  try {
    if (what == "log" && argc == 3) return write_log(argv[2]);
    if (what == "serve" && argc == 4) return serve(argv[2], argv[3]);
  } catch (const std::exception& e) {
    std::cerr << "nmea_feed: " << e.what() << '\n';
    return 1;
  }
  std::cerr << "usage: nmea_feed log FILE | nmea_feed serve FILE LINK\n";
  return 2;
}
