// "setup.dat" in the working folder: loaded at start-up and on F4, saved on F3.
#include "setup_file.h"

#include "context.h"
#include "file_io.h"
#include "setup_format.h"

namespace qx::datadisp {

namespace {
// The layout and two names take about 111 bytes; a longer file is read only this far.
constexpr std::size_t kReadLimit = 64 * 1024;
}  // namespace

void load_setup_file(Context& context) {
  const auto bytes = file_io::read_file(context.file(kSetupFileName), kReadLimit);
  if (!bytes || !parse_setup_file(*bytes, context.setup)) return;
  context.windows.fill_area(19, 20, 2, static_cast<int>(kLogNameMax), kKeepAttr, ' ');
}

void save_setup_file(Context& context) {
  save_file(context, kSetupFileName, setup_file_bytes(context.setup));
}

}  // namespace qx::datadisp
