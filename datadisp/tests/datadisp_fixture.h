// The monitor under test: the memory console (screen cells and a key script), the fake serial
// port (bytes to receive, bytes sent), a fixed clock and a temporary working folder removed
// afterwards, around one Datadisp program object.
//
//   TEST_F(DatadispFixture, F9CyclesTheScreens) {
//     start();                       // the start-up (once; run() does it when needed)
//     receive(make_frame(0x83, 74)); // a frame waiting on the port
//     keys({key::kF9});
//     run();                         // passes until the key script and the port are used up
//     EXPECT_NE(row(1).find("SAT STATUS"), std::string::npos);
//   }
//
// fake_logs() puts in a Logs whose states a test sets (and which records what the loop asked
// of it), for the key refusals while a log is ON or in ERROR; watch_screen() and
// watch_traffic() put in parts that note each call in events(), to check the loop's order and
// the key routing.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <system_error>
#include <vector>

#include "console.h"
#include "datadisp.h"
#include "fake_serial_port.h"
#include "logs.h"
#include "memory_console.h"
#include "pc_keys.h"
#include "screen.h"
#include "screen_window.h"
#include "test_frames.h"

namespace qx::datadisp::testing {

using qx::test::Bytes;
using qx::test::concat;
using qx::test::make_frame;
using qx::test::set_bytes;
using qx::test::to_hex;

inline std::string trim_right(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// What the loop asked of the watched parts, in order: "raw log 83", "frame 83 on 2",
// "traffic received 83", "record", "refresh 0", "build 3", "key 3 3D00" (types and keys in hex).
using Events = std::vector<std::string>;

inline std::string hex_of(unsigned value, int width) {
  char text[16];
  std::snprintf(text, sizeof text, "%0*X", width, value);
  return text;
}

inline std::string type_of(std::span<const std::uint8_t> frame) {
  return frame.size() > 4 ? hex_of(frame[4], 2) : "--";
}

// A Logs whose two states the test sets; it counts what the program asked of it.
class FakeLogs final : public Logs {
 public:
  explicit FakeLogs(Events* events = nullptr) : events_(events) {}
  LogState state(LogKind kind) const override { return kind == LogKind::data ? data : raw; }
  void toggle(LogKind kind) override { toggles.push_back(kind); }
  void write_frame(std::span<const std::uint8_t> frame) override {
    frames.emplace_back(frame.begin(), frame.end());
    note("raw log " + type_of(frame));
  }
  void write_record() override {
    ++records;
    note("record");
  }
  void names_changed() override { ++renames; }
  void device_error() override {
    ++device_errors;
    if (data == LogState::on) data = LogState::error;
    if (raw == LogState::on) raw = LogState::error;
  }
  std::vector<std::string> close_all() override {
    ++closes;
    return close_failures;
  }

  LogState data = LogState::off;
  LogState raw = LogState::off;
  std::vector<LogKind> toggles;
  std::vector<Bytes> frames;
  int records = 0;
  int renames = 0;
  int device_errors = 0;
  int closes = 0;
  std::vector<std::string> close_failures;  // what close_all() reports

 private:
  void note(const std::string& event) {
    if (events_ != nullptr) events_->push_back(event);
  }
  Events* events_;
};

// A screen that opens its window as screens 1-5 do and notes every call.
class WatchedScreen final : public Screen {
 public:
  WatchedScreen(Context& context, int index, Events& events)
      : context_(context), index_(index), events_(events) {}
  void build() override {
    ++builds;
    open_screen_window(context_, index_);
    note("build");
  }
  void refresh() override {
    ++refreshes;
    note("refresh");
  }
  void frame_received(std::span<const std::uint8_t> frame) override {
    events_.push_back("frame " + type_of(frame) + " on " + std::to_string(index_));
  }
  bool shows_traffic() const override { return index_ >= 3; }
  void key(std::uint16_t code) override {
    keys.push_back(code);
    note("key", " " + hex_of(code, 4));
  }

  int builds = 0;
  int refreshes = 0;
  std::vector<std::uint16_t> keys;

 private:
  void note(const std::string& what, const std::string& detail = "") {
    events_.push_back(what + " " + std::to_string(index_) + detail);
  }
  Context& context_;
  int index_;
  Events& events_;
};

class WatchedTraffic final : public TrafficIndicator {
 public:
  explicit WatchedTraffic(Events& events) : events_(events) {}
  void traffic_indicator_show(std::span<const std::uint8_t> frame,
                              TrafficDirection direction) override {
    events_.push_back(std::string("traffic ") +
                      (direction == TrafficDirection::sent ? "sent " : "received ") +
                      type_of(frame));
  }

 private:
  Events& events_;
};

// A folder of its own under $TMPDIR, removed with everything in it.
class TempFolder {
 public:
  TempFolder() {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") +
                          "/datadisp-test-XXXXXX";
    if (mkdtemp(pattern.data()) != nullptr) path_ = pattern;
  }
  ~TempFolder() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

class DatadispRig {
 public:
  DatadispRig() = default;
  DatadispRig(const DatadispRig&) = delete;
  DatadispRig& operator=(const DatadispRig&) = delete;
  virtual ~DatadispRig() { program_.close(); }

  // --- files of the working folder ---
  std::filesystem::path path(const std::string& name) const { return folder_.path() / name; }
  void write_file(const std::string& name, const Bytes& bytes) const {
    std::ofstream out(path(name), std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
  }
  std::optional<Bytes> read_file(const std::string& name) const {
    std::ifstream in(path(name), std::ios::binary);
    if (!in) return std::nullopt;
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  // --- the program ---
  // Puts in a FakeLogs (call before start() or between passes) and returns it.
  FakeLogs& fake_logs() {
    auto logs = std::make_unique<FakeLogs>(&events_);
    FakeLogs& ref = *logs;
    program_.use_logs(std::move(logs));
    return ref;
  }
  // Puts a WatchedScreen in place of screen `index` and returns it.
  WatchedScreen& watch_screen(int index) {
    auto screen = std::make_unique<WatchedScreen>(program_.context(), index, events_);
    WatchedScreen& ref = *screen;
    program_.use_screen(index, std::move(screen));
    return ref;
  }
  WatchedTraffic& watch_traffic() {
    auto traffic = std::make_unique<WatchedTraffic>(events_);
    WatchedTraffic& ref = *traffic;
    program_.use_traffic_indicator(std::move(traffic));
    return ref;
  }
  // What the watched parts were asked, in order.
  Events& events() { return events_; }

  void start() {
    if (started_) return;
    started_ = true;
    program_.start();
  }
  // Starts the program (the first time) and runs passes until the key script and the port
  // are used up (the memory console then ends the run with ScriptEnded); false when the
  // program left with F10 instead.
  // A loop that never waits never ends the script either: past kMaxPasses the run fails the
  // test instead of hanging it.
  static constexpr int kMaxPasses = 100000;
  bool run() {
    start();
    try {
      for (int pass = 0; pass < kMaxPasses; ++pass) {
        if (!program_.step()) {
          left_ = true;
          return false;
        }
      }
      ADD_FAILURE() << "the loop went round " << kMaxPasses << " times without waiting";
    } catch (const ScriptEnded&) {
    }
    return true;
  }
  // Runs at most `count` passes (starting first); false when the program left.
  bool steps(int count) {
    start();
    for (int i = 0; i < count; ++i) {
      if (!program_.step()) {
        left_ = true;
        return false;
      }
    }
    return true;
  }

  // --- the serial line ---
  void receive(const Bytes& bytes) { port_.feed(bytes); }
  void receive(std::initializer_list<Bytes> frames) { port_.feed(concat(frames)); }
  const std::vector<std::uint8_t>& sent() const { return port_.sent(); }
  std::string sent_hex() const { return to_hex(port_.sent()); }
  void clear_sent() { port_.clear_sent(); }

  // --- the keyboard ---
  void key(std::uint16_t code) { console_.push_key(code); }
  void keys(std::initializer_list<std::uint16_t> codes) { console_.push_keys(codes); }
  void type(const std::string& text) { console_.push_text(text); }
  // Runs `action` when the script gets there (a frame arriving between two keys, say).
  void then(std::function<void()> action) { console_.push_action(std::move(action)); }
  // Frames that arrive when the script gets there.
  void receive_later(const Bytes& bytes) {
    console_.push_action([this, bytes] { port_.feed(bytes); });
  }

  // --- the screen ---
  std::string row(int r) const { return console_.row_text(r); }
  std::string rows(int first, int last) const { return console_.rows_text(first, last); }
  // `length` characters of row `r` from column `col` (1-based).
  std::string text_at(int r, int col, std::size_t length) const {
    return row(r).substr(static_cast<std::size_t>(col - 1), length);
  }
  std::uint8_t attr(int r, int col) const { return console_.attr_at(r, col); }
  bool shows(int r, const std::string& text) const {
    return row(r).find(text) != std::string::npos;
  }

  Context& context() { return program_.context(); }
  Datadisp& program() { return program_; }
  MemoryConsole& console() { return console_; }
  FakeSerialPort& port() { return port_; }
  FixedClock& clock() { return clock_; }
  const std::filesystem::path& dir() const { return folder_.path(); }
  bool left() const { return left_; }

 protected:
  TempFolder folder_;
  Events events_;
  MemoryConsole console_;
  FakeSerialPort port_;
  FixedClock clock_{LocalTime{1993, 7, 4, 12, 30, 15}};
  Datadisp program_{console_, port_, clock_, folder_.path()};
  bool started_ = false;
  bool left_ = false;
};

class DatadispFixture : public ::testing::Test, public DatadispRig {};

}  // namespace qx::datadisp::testing
