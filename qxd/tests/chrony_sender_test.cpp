// The samples' way to chronyd: each failure said once, tried again each second, never blocking.
#include "chrony_sender.h"

#include <cerrno>
#include <deque>
#include <sstream>

#include <gtest/gtest.h>

namespace qx::qxd {
namespace {

using namespace std::chrono_literals;

// Answers each send with the next scripted errno (0 when the script is empty).
class ScriptedSocket final : public DatagramSender {
 public:
  // Path and size are noted before the answer is picked, so refused sends count in `paths` as
  // well: its size is the number of attempts, not of successes.
  int send_to(const std::string& path, std::span<const std::uint8_t> datagram) override {
    paths.push_back(path);
    sizes.push_back(datagram.size());
    if (answers.empty()) return 0;
    const int answer = answers.front();
    answers.pop_front();
    return answer;
  }
  std::deque<int> answers;
  std::vector<std::string> paths;
  std::vector<std::size_t> sizes;
};

// Members are built in declared order, so `socket`, `log` and `now` must stay above `sender`,
// which is built from them. The lambda reads `now` at each call, so a test moves the sender's time
// just by changing it.
struct Rig {
  ScriptedSocket socket;
  std::ostringstream log;
  std::chrono::steady_clock::time_point now{};
  ChronySender sender{socket, "/run/chrony.qx770.sock", "qxd", log, [this] { return now; }};
  const std::uint8_t record[40]{};
  // One sample a second for `seconds` seconds.
  void seconds(int n) {
    // The clock moves after the send, so the next one comes exactly 1 s later, just when a retry
    // is due.
    for (int i = 0; i < n; ++i) {
      sender.send(record);
      now += 1s;
    }
  }
};

TEST(ChronySender, NoChronydIsSaidOnceAndTriedEachSecondUntilItComes) {
  Rig rig;
  // Four refusals, then the script is empty and seconds five and six succeed: six tries, two sent.
  rig.socket.answers = {ENOENT, ENOENT, ECONNREFUSED, ECONNREFUSED};
  rig.seconds(6);
  EXPECT_EQ(rig.socket.paths.size(), 6u);  // every second
  EXPECT_EQ(rig.sender.sent(), 2u);
  // The whole log is compared: a repeated errno adds no line, a changed one does, and so does the
  // first success.
  EXPECT_EQ(rig.log.str(),
            "qxd: no chronyd at /run/chrony.qx770.sock (No such file or directory): is chronyd "
            "running with refclock SOCK /run/chrony.qx770.sock?; trying again every second\n"
            "qxd: no chronyd at /run/chrony.qx770.sock (Connection refused): is chronyd running "
            "with refclock SOCK /run/chrony.qx770.sock?; trying again every second\n"
            "qxd: time samples go to chronyd at /run/chrony.qx770.sock\n");
}

TEST(ChronySender, ASocketThisUserMayNotWriteIsNamedOnce) {
  Rig rig;
  rig.socket.answers = {EACCES, EACCES, EACCES};
  rig.seconds(3);
  EXPECT_EQ(rig.log.str(),
            "qxd: /run/chrony.qx770.sock not writable by user qxd; trying again every second\n");
  // The script is used up, so this fourth send succeeds.
  rig.seconds(1);
  EXPECT_NE(rig.log.str().find("time samples go to chronyd"), std::string::npos);
}

TEST(ChronySender, AfterAFailureSamplesWithinTheSecondAreDroppedNotSent) {
  Rig rig;
  rig.socket.answers = {ENOENT};
  rig.sender.send(rig.record);
  rig.now += 300ms;
  rig.sender.send(rig.record);  // too soon: not tried
  rig.now += 700ms;
  rig.sender.send(rig.record);
  // Tries at 0 ms and 1000 ms; the drops are the refused sample and the one at 300 ms.
  EXPECT_EQ(rig.socket.paths.size(), 2u);
  EXPECT_EQ(rig.sender.dropped(), 2u);
  EXPECT_EQ(rig.socket.sizes.front(), 40u);
}

TEST(ChronySender, AFullQueueLosesASampleWithoutAWordOrAPause) {
  Rig rig;
  // The clock stands still here, so a pause after EAGAIN would leave only two attempts.
  rig.socket.answers = {0, EAGAIN, 0};
  rig.sender.send(rig.record);
  rig.sender.send(rig.record);
  rig.sender.send(rig.record);  // at once: a busy chronyd is no failure to wait out
  EXPECT_EQ(rig.socket.paths.size(), 3u);
  EXPECT_EQ(rig.sender.sent(), 2u);
  EXPECT_EQ(rig.log.str(), "qxd: time samples go to chronyd at /run/chrony.qx770.sock\n");
}

}  // namespace
}  // namespace qx::qxd
