// Until the main data screen is built: its window, and fields that stay empty.
#include "context.h"
#include "main_screen.h"
#include "screen_window.h"

namespace qx::datadisp {

// Every text accessor returns a reference to this one string, so the references stay valid as long
// as the MainScreen that owns it.
struct MainScreen::Fields {
  std::string empty;
};

MainScreen::MainScreen(Context& context) : context_(context), fields_(new Fields) {}
// The delete has to stand in this file, where Fields is a complete type; the header only declares
// it. Copying is deleted, so there is one owner and one delete.
MainScreen::~MainScreen() { delete fields_; }
// The blank_first flag has no effect here: either value opens the window with the title and key
// bar of index 0.
void MainScreen::draw(bool) { open_screen_window(context_, 0); }
void MainScreen::update() {}
void MainScreen::show_fields() {}
void MainScreen::clear_fields() {}
const std::string& MainScreen::fix_time() const { return fields_->empty; }
const std::string& MainScreen::utc_time() const { return fields_->empty; }
const std::string& MainScreen::fix() const { return fields_->empty; }
const std::string& MainScreen::mode() const { return fields_->empty; }
const std::string& MainScreen::older_5s() const { return fields_->empty; }
const std::string& MainScreen::older_20s() const { return fields_->empty; }
const std::string& MainScreen::rtcm_in() const { return fields_->empty; }
const std::string& MainScreen::rtcm_fix() const { return fields_->empty; }
const std::string& MainScreen::dr() const { return fields_->empty; }
const std::string& MainScreen::stat(int) const { return fields_->empty; }
const std::string& MainScreen::units() const { return fields_->empty; }
// The index is not looked at, so any value gives the empty text.
const std::string& MainScreen::field(int) const { return fields_->empty; }

void status_line_draw(Context&) {}

}  // namespace qx::datadisp
