// Screen 4, the setup copies: the receiver's two setup records (message 85 sub-types 0 and 1)
// side by side, asked for when the screen is built and on F2.
#pragma once

#include <memory>

namespace qx {
struct SetupRecord;
}

namespace qx::datadisp {

struct Context;
class Screen;

// The 18 texts of one record at column 25 (sub-type 0) or 65 (sub-type 1) of rows 5..22, each
// padded to 10 columns; an option outside its table shows as blanks.
void show_setup_record(Context& context, const SetupRecord& record, int sub_type);
// Blanks both columns of values.
void clear_setup_records(Context& context);
// MessageRequest for 0x85 sub-type 0, then sub-type 1.
void request_setup_records(Context& context);

std::unique_ptr<Screen> make_setup_copies_screen(Context& context);

}  // namespace qx::datadisp
