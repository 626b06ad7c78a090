// qxd's time samples, measured on the built programs as a user runs them: rxsim at 9600 baud on
// a pty, each second's frames 250 ms after the host clock's whole second (--latency 0.25), and
// qxd --chrony --calibrate on its link, sending to a socket of this program's where chronyd's
// would be. Over 300 epochs (5 minutes; QX_BENCH_EPOCHS sets another count):
//
//  1. the standard deviation of the samples' offsets. Goal: under 0.5 ms on a pty (one
//     character at 9600 baud, 1.04 ms, is the limit on a real line);
//  2. the error of --calibrate's mean against rxsim's latency. Goal: under 1 ms.
//
// Output goes to stdout as plain lines; the processes started here are ended by their ids.
#include <stdlib.h>
#include <sys/wait.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "child_run.h"
#include "scratch_dir.h"
#include "datagram_socket.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr double kLatencyS = 0.25;

// A scratch folder of the bench's own, removed at its end.
class Folder : public qx::test::ScratchDir {
 public:
  Folder() : ScratchDir("qxt") {}
};

std::string text_of(const std::string& path) {
  std::ifstream in(path);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

int epochs_asked() {
  const char* text = std::getenv("QX_BENCH_EPOCHS");
  const int n = text != nullptr ? std::atoi(text) : 300;
  return n >= 10 ? n : 300;
}

}  // namespace

int main() {
  try {
    const int epochs = epochs_asked();
    Folder dir;
    const std::string sock = dir / "qx.sock";
    qx::UnixDatagramReceiver chronyd(sock);
    qx::bench::Spawned rxsim({QX_RXSIM_BINARY, "--link", dir / "com1", "--latency", "0.25"});
    for (int i = 0; i < 500 && !fs::is_symlink(dir / "com1"); ++i) std::this_thread::sleep_for(10ms);
    if (!fs::is_symlink(dir / "com1")) throw std::runtime_error("rxsim made no link");

    qx::bench::Spawned qxd({QX_QXD_BINARY, "--device", dir / "com1", "--chrony", sock,
                            "--calibrate", std::to_string(epochs)},
                           dir / "qxd.out", dir / "qxd.err");
    // The samples until qxd ends its calibration (a sample comes every second; a minute
    // without one means it has ended or failed).
    std::vector<double> offsets;
    for (;;) {
      const auto record = chronyd.receive(60'000);
      if (record.size() != 40) break;
      double offset = 0;
      std::memcpy(&offset, record.data() + 16, sizeof offset);
      offsets.push_back(offset);
      if (static_cast<int>(offsets.size()) >= epochs) break;
    }
    int status = 0;
    for (int i = 0; i < 300; ++i) {  // its report follows its last epoch
      if (waitpid(qxd.pid(), &status, WNOHANG) == qxd.pid()) break;
      std::this_thread::sleep_for(100ms);
    }
    const std::string report = text_of(dir / "qxd.out");
    if (offsets.size() < 2) throw std::runtime_error("no samples: " + text_of(dir / "qxd.err"));

    double mean = 0;
    for (double o : offsets) mean += o;
    mean /= static_cast<double>(offsets.size());
    double m2 = 0;
    for (double o : offsets) m2 += (o - mean) * (o - mean);
    const double sd = std::sqrt(m2 / static_cast<double>(offsets.size() - 1));
    std::printf("samples: %zu of %d epochs, offset mean %.6f s (rxsim's latency %.3f s)\n",
                offsets.size(), epochs, mean, -kLatencyS);
    std::printf("standard deviation of the offsets: %.3f ms (goal < 0.5 ms on a pty)\n", sd * 1e3);

    std::smatch m;
    const std::regex line(R"(refid QX offset ([0-9.]+) delay ([0-9.]+))");
    if (!std::regex_search(report, m, line)) {
      std::printf("calibration: no refclock line:\n%s%s", report.c_str(),
                  text_of(dir / "qxd.err").c_str());
      return 1;
    }
    const double calibrated = std::stod(m[1].str());
    std::printf("calibrate: offset %.6f s delay %s s, error %.3f ms against the latency "
                "(goal < 1 ms)\n",
                calibrated, m[2].str().c_str(), std::fabs(calibrated - kLatencyS) * 1e3);
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "qxd_time_bench: %s\n", e.what());
    return 1;
  }
}
