// rawconv [FILE]: converts a raw receiver log into its report (.OUT) and PVT (.PVT) tables.
#include <unistd.h>

#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "rawconv_app.h"

int main(int argc, char** argv) {
  try {
    const std::vector<std::string> args(argv + 1, argv + argc);
    qx::rawconv::RunOptions options;
    options.error_stream_is_terminal = isatty(STDERR_FILENO) == 1;
    return qx::rawconv::run_rawconv(args, std::cin, std::cout, std::cerr, options);
  } catch (const std::exception& e) {
    std::cerr << "rawconv: " << e.what() << '\n';
  } catch (...) {
    std::cerr << "rawconv: unexpected error\n";
  }
  return 1;
}
