// Free memory figures for the window layer's heap error line: the bytes free inside the
// program's heap, and the physical memory the system has available.
#pragma once

#include <cstdint>

namespace qx {

struct FreeMemory {
  std::uint64_t heap_free = 0;
  std::uint64_t system_free = 0;
};

FreeMemory free_memory();

}  // namespace qx
