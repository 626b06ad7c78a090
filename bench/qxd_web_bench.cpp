// qxd's web view, measured on the built program:
//
//  1. CPU time of qxd over 20 s with 32 clients reading /events, against rxsim sending 81-84
//     once a second at 9600 baud, from /proc/PID/schedstat. Goal: under 1% of one core.
//  2. Latency: this program plays the receiver on a pty of its own and sends 81, 82, then the
//     83 that closes the epoch; the time from the write of the 83's last byte to the end of
//     the epoch's event read at a client of /events, median over 50 epochs. Goal: under 5 ms.
//  3. The page's weight: the bytes of everything the page loads (/, /app.js, /app.css,
//     /favicon.svg). Goal: under 100 KB; after that only the event stream (and /track when it
//     opens), which the browser test checks.
//
// Output goes to stdout as plain lines; the processes started here are ended by their ids.
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "child_run.h"
#include "http_client.h"
#include "linked_pty.h"
#include "receiver_frames.h"
#include "scratch_dir.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;
using qx::bench::Spawned;
using qx::bench::wait_for_link;
using qx::qxd::test::Bytes;
using qx::qxd::test::HttpClient;

constexpr double kCpuWindowS = 20.0;
constexpr int kClients = 32;
constexpr int kLatencyEpochs = 50;

std::string file_text(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// qxd with the web view on a port the system chose; the port as qxd says it on stderr.
std::uint16_t web_port(const std::string& stderr_path) {
  const std::string said = "web view on http://127.0.0.1:";
  for (int i = 0; i < 1000; ++i) {
    const std::string text = file_text(stderr_path);
    if (const auto at = text.find(said); at != std::string::npos) {
      return static_cast<std::uint16_t>(std::stoi(text.substr(at + said.size())));
    }
    std::this_thread::sleep_for(10ms);
  }
  throw std::runtime_error("qxd said no web view: " + file_text(stderr_path));
}

std::unique_ptr<HttpClient> open_stream(std::uint16_t port) {
  auto c = std::make_unique<HttpClient>(port);
  c->send("GET /events HTTP/1.0\r\n\r\n");
  if (!c->read_until("\r\n\r\n")) throw std::runtime_error("no event stream");
  return c;
}

void cpu_figure() {
  qx::test::ScratchDir dir("qxd-web-bench");
  Spawned rxsim({QX_RXSIM_BINARY, "--link", dir / "com1", "--rates", "1,1,1,1", "--baud", "9600"});
  wait_for_link(dir / "com1");
  Spawned daemon({QX_QXD_BINARY, "--device", dir / "com1", "--http", "0"}, "/dev/null",
                 dir / "qxd.err");
  const std::uint16_t port = web_port(dir / "qxd.err");
  std::vector<std::unique_ptr<HttpClient>> clients;
  for (int i = 0; i < kClients; ++i) clients.push_back(open_stream(port));
  for (auto& c : clients) c->read_until("event: epoch");  // past the start-up
  const auto read_all_for = [&](std::chrono::milliseconds limit) {
    std::size_t events = 0;
    const auto end = Clock::now() + limit;
    while (Clock::now() < end) {
      for (auto& c : clients) {
        if (c->read_until("event: epoch")) ++events;
        c->forget();
      }
    }
    return events;
  };
  const double cpu_start = qx::bench::cpu_seconds(daemon.pid());
  const auto start = Clock::now();
  const std::size_t events = read_all_for(std::chrono::milliseconds(static_cast<int>(kCpuWindowS * 1000)));
  const double wall = std::chrono::duration<double>(Clock::now() - start).count();
  const double cpu = qx::bench::cpu_seconds(daemon.pid()) - cpu_start;
  const int status = daemon.stop();
  std::printf("qxd CPU time over %.1f s with %d clients on /events, rxsim sending 81-84 once a "
              "second at 9600 baud: %.3f s = %.2f%% of one core (goal < 1%%); %zu epoch events "
              "read; SIGTERM status %d\n",
              wall, kClients, cpu, 100.0 * cpu / wall, events, status);
}

void latency_and_weight_figures() {
  qx::test::ScratchDir dir("qxd-web-bench");
  qx::LinkedPty receiver(dir / "com1");
  Spawned daemon({QX_QXD_BINARY, "--device", dir / "com1", "--http", "0"}, "/dev/null",
                 dir / "qxd.err");
  const std::uint16_t port = web_port(dir / "qxd.err");
  auto client = open_stream(port);
  // Until qxd has the line open: seconds of frames until an epoch comes.
  int second = 0;
  while (second < 100) {
    qx::qxd::test::send_whole(receiver.master_fd(), qx::qxd::test::second_of(second++));
    HttpClient probe(port);
    probe.send("GET /state HTTP/1.0\r\n\r\n");
    probe.read_to_end();
    if (probe.received().find("\"seq\":") != std::string::npos) break;
    std::this_thread::sleep_for(100ms);
  }
  std::this_thread::sleep_for(300ms);
  client->read_until("\"seq\":");
  std::vector<double> latencies;
  for (int n = 0; n < kLatencyEpochs; ++n, ++second) {
    Bytes head = qx::qxd::test::msg81(second);
    const Bytes time = qx::qxd::test::msg82(second);
    head.insert(head.end(), time.begin(), time.end());
    qx::qxd::test::send_whole(receiver.master_fd(), head);
    std::this_thread::sleep_for(20ms);  // the 81 and 82 are in before the 83 goes
    client->forget();
    qx::qxd::test::send_whole(receiver.master_fd(), qx::qxd::test::msg83());
    const auto sent = Clock::now();
    const bool seen = client->read_until("event: epoch\n") && client->read_until("}\n\n");
    const auto got = Clock::now();
    if (seen) latencies.push_back(std::chrono::duration<double, std::milli>(got - sent).count());
    qx::qxd::test::send_whole(receiver.master_fd(), qx::qxd::test::msg84(4));
    std::this_thread::sleep_for(80ms);
  }
  std::size_t weight = 0;
  std::string parts;
  for (const char* path : {"/", "/app.js", "/app.css", "/favicon.svg"}) {
    const std::size_t bytes = qx::qxd::test::http_get(port, path).size();
    weight += bytes;
    parts += std::string(parts.empty() ? "" : ", ") + path + " " + std::to_string(bytes);
  }
  const int status = daemon.stop();
  if (latencies.empty()) {
    std::printf("qxd web latency: no event seen in %d epochs\n", kLatencyEpochs);
  } else {
    std::sort(latencies.begin(), latencies.end());
    std::printf("qxd web latency (83's last byte on the receiver's pty -> end of its event at a "
                "client of /events) over %zu epochs: median %.3f ms (goal < 5 ms), min %.3f, "
                "max %.3f; SIGTERM status %d\n",
                latencies.size(), latencies[latencies.size() / 2], latencies.front(),
                latencies.back(), status);
  }
  std::printf("qxd web page weight, replies with their headers: %zu bytes (goal < 100 KB): %s\n",
              weight, parts.c_str());
}

}  // namespace

int main() {
  try {
    cpu_figure();
    latency_and_weight_figures();
  } catch (const std::exception& error) {
    std::fprintf(stderr, "qxd_web_bench: %s\n", error.what());
    return 1;
  }
  return 0;
}
