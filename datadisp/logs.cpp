// The data log and the raw log: switching them on and off (with the overwrite question for an
// existing file), a record of the selected items on each redraw trigger, the frames of the
// selected types, and the failure rules. Each record and each frame is flushed when complete,
// so nothing already logged is lost however the program ends.
#include <array>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "context.h"
#include "data_record.h"
#include "log_writer.h"
#include "logs.h"
#include "main_screen.h"
#include "text_windows.h"

namespace qx::datadisp {

namespace {

constexpr std::uint8_t kEsc = 0x1B;

std::span<const std::uint8_t> bytes_of(const std::string& text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

class DatadispLogs final : public Logs {
 public:
  DatadispLogs(Context& context, LogWriterOpener opener)
      : context_(context), opener_(std::move(opener)) {}

  LogState state(LogKind kind) const override { return log(kind).state; }

  void toggle(LogKind kind) override {
    Log& l = log(kind);
    if (l.state != LogState::off) {
      l.state = close_file(kind) ? LogState::off : LogState::error;
      context_.windows.cursor_visible(false);
    } else {
      log_open(kind);
    }
    status_line_draw(context_);
  }

  void write_frame(std::span<const std::uint8_t> frame) override {
    Log& l = log(LogKind::raw);
    if (l.state != LogState::on || l.writer == nullptr || frame.size() < 5) return;
    const int type = frame[4];
    if (type < 0x81 || type > 0x86) return;
    if (context_.log_config.item[static_cast<std::size_t>(30 + type - 0x81)] == 0) return;
    if (!l.writer->write(frame) || !l.writer->flush()) write_failed(LogKind::raw);
  }

  void write_record() override {
    Log& l = log(LogKind::data);
    if (l.state != LogState::on || l.writer == nullptr) return;
    const MainScreenTexts texts = main_screen_texts(*context_.main);
    for (int item = 0; item < kDataLogItems; ++item) {
      if (context_.log_config.item[static_cast<std::size_t>(item)] == 0) continue;
      const std::optional<std::string> text = data_log_item_text(item, context_.state, texts);
      if (!text) continue;  // no line in the current format
      if (!l.writer->write(bytes_of(*text))) {
        write_failed(LogKind::data);  // the rest of the record is not written
        return;
      }
    }
    if (!l.writer->flush()) write_failed(LogKind::data);
  }

  void names_changed() override {
    bool changed = false;
    for (const LogKind kind : {LogKind::data, LogKind::raw}) {
      Log& l = log(kind);
      if (l.state == LogState::off || setup_name(kind) == l.name) continue;
      // The old file is closed first; Esc at the question then leaves the log OFF.
      close_file(kind);
      l.state = LogState::off;
      log_open(kind);
      changed = true;
    }
    if (changed) status_line_draw(context_);
  }

  void device_error() override {
    // The files stay open (flushed) until the logs are switched off.
    for (Log& l : logs_) {
      if (l.state == LogState::on) l.state = LogState::error;
    }
  }

  std::vector<std::string> close_all() override {
    for (const LogKind kind : {LogKind::data, LogKind::raw}) {
      Log& l = log(kind);
      // On the way out: the failure goes to stderr, no screen is redrawn.
      if (l.writer != nullptr && !close_file(kind, false)) l.state = LogState::error;
    }
    return failures_;
  }

 private:
  struct Log {
    LogState state = LogState::off;
    std::unique_ptr<LogWriter> writer;  // open while ON, and while ERROR after a device error
    std::string name;                   // the name it was last opened under
    std::filesystem::path path;
  };

  Log& log(LogKind kind) { return logs_[static_cast<std::size_t>(kind)]; }
  const Log& log(LogKind kind) const { return logs_[static_cast<std::size_t>(kind)]; }
  static const char* title(LogKind kind) { return kind == LogKind::data ? "data log" : "raw log"; }
  const std::string& setup_name(LogKind kind) const {
    return kind == LogKind::data ? context_.setup.data_log_name : context_.setup.raw_log_name;
  }

  // log_open: ON with a new, emptied or appended file, ERROR when it cannot be opened (row 25
  // then says why until the next key), OFF when the operator answers Esc.
  void log_open(LogKind kind) {
    Log& l = log(kind);
    l.name = setup_name(kind);
    if (l.name.empty()) {  // no setup file gave a name
      open_failed(l, "No log name: set it on screen 4");
      return;
    }
    const std::filesystem::path path = context_.dir / l.name;
    std::error_code stat_cause;
    const std::filesystem::file_status status = std::filesystem::status(path, stat_cause);
    LogOpenMode mode = LogOpenMode::create;
    if (status.type() == std::filesystem::file_type::none) {  // stat failed, not as "absent"
      open_failed(l, cannot_open(l.name, stat_cause.message()));
      return;
    }
    if (status.type() != std::filesystem::file_type::not_found) {
      const LogKind other_kind = kind == LogKind::data ? LogKind::raw : LogKind::data;
      const Log& other = log(other_kind);
      std::error_code ignored;
      if (other.writer != nullptr && std::filesystem::equivalent(path, other.path, ignored)) {
        open_failed(l, cannot_open(l.name, std::string("it is the ") + title(other_kind) +
                                               "'s file"));
        return;
      }
      const char answer = log_overwrite_prompt(l.name);
      if (answer == kEsc) {
        l.state = LogState::off;
        return;
      }
      mode = answer == 'A' || answer == 'a' ? LogOpenMode::append : LogOpenMode::create;
    }
    std::error_code cause;
    l.writer = opener_(path, mode, cause);
    l.path = path;
    if (l.writer == nullptr) {
      open_failed(l, cannot_open(l.name, cause ? cause.message() : std::string("open failed")));
      return;
    }
    l.state = LogState::on;
  }

  static std::string cannot_open(const std::string& name, const std::string& cause) {
    return "Cannot open " + name + ": " + cause;
  }

  void open_failed(Log& l, std::string why) {
    l.state = LogState::error;
    show_notice(context_, std::move(why));
  }

  char log_overwrite_prompt(const std::string& name) {
    TextWindows& w = context_.windows;
    w.window_open(18, 10, 3, 50, context_.attr(2), context_.attr(2), 2, 0);
    w.window_title(5, 11, context_.attr(2), " O/A/ESC ");
    const std::string text = name + " Exists - Overwrite/Append/ESC ? ";
    w.put_text(19, 12, kKeepAttr, text);
    w.goto_cell(19, 12 + static_cast<int>(text.size()));
    w.set_cursor();
    w.cursor_visible(true);
    char answer = 0;
    while (answer == 0) {
      const char ch = static_cast<char>(w.key_read() & 0xFF);
      if (ch == 'O' || ch == 'o' || ch == 'A' || ch == 'a' || ch == kEsc) answer = ch;
    }
    w.window_close();
    return answer;  // the cursor stays shown until a log is switched off
  }

  // Flushes and closes the log's file, if one is open. False when that lost data: the failure
  // is noted for stderr and, while the program runs, goes through the critical-error rule.
  bool close_file(LogKind kind, bool running = true) {
    Log& l = log(kind);
    if (l.writer == nullptr) return true;
    const bool ok = l.writer->close();
    const std::error_code cause = l.writer->error();
    note_cut_failure(kind, l.writer->cut_error());
    l.writer.reset();
    if (!ok) {
      note_failure(kind, cause);
      if (running) file_operation_failed(context_, cause);
    }
    return ok;
  }

  // A record or frame could not be written: the file is closed, the log is ERROR, and a
  // critical cause turns the other log to ERROR as well.
  void write_failed(LogKind kind) {
    Log& l = log(kind);
    const std::error_code cause = l.writer->error();
    l.writer->close();
    note_cut_failure(kind, l.writer->cut_error());
    l.writer.reset();
    l.state = LogState::error;
    note_failure(kind, cause);
    file_operation_failed(context_, cause);
    if (!is_critical_device_error(cause)) status_line_draw(context_);
  }

  void note_cut_failure(LogKind kind, std::error_code cause) {
    if (!cause) return;
    failures_.push_back(std::string("could not cut the ") + title(kind) + " " + log(kind).name +
                        " back to its last whole record: " + cause.message());
  }

  void note_failure(LogKind kind, std::error_code cause) {
    failures_.push_back(std::string("could not write the ") + title(kind) + " " + log(kind).name +
                        ": " + (cause ? cause.message() : std::string("write failed")));
  }

  Context& context_;
  LogWriterOpener opener_;
  std::array<Log, 2> logs_;
  std::vector<std::string> failures_;
};

}  // namespace

std::unique_ptr<Logs> make_datadisp_logs(Context& context, LogWriterOpener opener) {
  if (!opener) {
    opener = [&context](const std::filesystem::path& path, LogOpenMode mode,
                        std::error_code& cause) {
      return open_log_file(path, mode, cause, *context.file_calls);
    };
  }
  return std::make_unique<DatadispLogs>(context, std::move(opener));
}

}  // namespace qx::datadisp
