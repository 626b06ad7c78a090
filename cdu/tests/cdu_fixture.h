// A cdu under test: the memory console's key script, the fake port and a fixed clock.
// answers() types each answer followed by Enter and notes, before each answer and once after
// the last, the prompt and the error line then shown.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <string>
#include <vector>

#include "cdu.h"
#include "fake_serial_port.h"
#include "memory_console.h"
#include "test_frames.h"

namespace qx::cdu::testing {

inline std::string trim_right(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

using qx::test::to_hex;

inline std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class Rig {
 public:
  Rig() {
    char pattern[] = "/tmp/cdutestXXXXXX";
    const char* made = mkdtemp(pattern);
    if (made != nullptr) dir_ = made;
  }
  Rig(const Rig&) = delete;
  Rig& operator=(const Rig&) = delete;
  virtual ~Rig() {
    cdu_.close_log();
    std::error_code ignored;
    if (!dir_.empty()) std::filesystem::remove_all(dir_, ignored);
  }

  // A path in the test's own directory (letters and digits only, so read_filename takes it).
  std::string path(const std::string& name) const { return (dir_ / name).string(); }

  void type(const std::string& text) { console_.push_text(text); }
  void answers(std::initializer_list<std::string> texts) {
    for (const std::string& text : texts) {
      note();
      type(text + "\r");
    }
    note();
  }
  void note() {
    console_.push_action([this] {
      prompts_.push_back(prompt_text());
      errors_.push_back(error_text());
    });
  }

  // Starts the program (the first time) and runs menu choices until the key script is used
  // up; false when the program ended instead.
  bool run_script() {
    if (!started_) {
      started_ = true;
      cdu_.start();
    }
    try {
      while (cdu_.step()) {
      }
    } catch (const ScriptEnded&) {
      return true;
    }
    return false;
  }

  std::string row(int r) const { return console_.row_text(r); }
  std::string prompt_text() const { return trim_right(row(7).substr(14)); }
  std::string error_text() const { return trim_right(row(8).substr(21)); }
  std::string sent() const { return to_hex(port_.sent()); }

  MemoryConsole console_;
  FakeSerialPort port_;
  FixedClock clock_{LocalTime{1993, 7, 4, 12, 30, 15}};
  Cdu cdu_{console_, port_, clock_};
  std::filesystem::path dir_;
  std::vector<std::string> prompts_;
  std::vector<std::string> errors_;
  bool started_ = false;
};

class CduFixture : public ::testing::Test, public Rig {};

}  // namespace qx::cdu::testing
