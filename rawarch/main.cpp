// rawarch: summaries of raw receiver logs, and GeoPackage archives of their positions.
#include <exception>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "rawarch_app.h"

int main(int argc, char** argv) {
  try {
    const std::vector<std::string> args(argv + 1, argv + argc);
    qx::rawarch::RunOptions options;
    options.cores = std::thread::hardware_concurrency();
    return qx::rawarch::run_rawarch(args, std::cout, std::cerr, options);
  } catch (const std::exception& e) {
    std::cerr << "rawarch: " << e.what() << '\n';
  } catch (...) {
    std::cerr << "rawarch: unexpected error\n";
  }
  return 1;
}
