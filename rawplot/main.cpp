// rawplot FILE: draws a raw receiver log as one page of pictures (PNG, SVG or PDF).
#include <unistd.h>

#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "rawplot_app.h"

int main(int argc, char** argv) {
  try {
    const std::vector<std::string> args(argv + 1, argv + argc);
    qx::rawplot::RunOptions options;
    options.error_stream_is_terminal = isatty(STDERR_FILENO) == 1;
    const int status = qx::rawplot::run_rawplot(args, std::cout, std::cerr, options);
    qx::rawplot::release_drawing_caches();
    return status;
  } catch (const std::exception& e) {
    std::cerr << "rawplot: " << e.what() << '\n';
  } catch (...) {
    std::cerr << "rawplot: unexpected error\n";
  }
  return 1;
}
