// The conversion of one raw log into the report and PVT tables.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>

#include "output_file.h"

namespace qx::rawconv {

struct ConvertResult {
  std::uint64_t epochs = 0;
  std::uint64_t bytes_read = 0;
  bool read_failed = false;   // the input could not be read to its end
  bool write_failed = false;  // an output write failed; the conversion stopped there
};

// Called after each block of input with the bytes read and the epochs written so far.
using ProgressFn = std::function<void(std::uint64_t bytes_read, std::uint64_t epochs)>;

// Writes the report header, then one line to each file per epoch of `input`, read from its
// current position to its end. The files are left open (and buffered) for the caller to close.
ConvertResult convert_log(std::FILE* input, OutputFile& report, OutputFile& pvt,
                          const ProgressFn& progress = {});

}  // namespace qx::rawconv
