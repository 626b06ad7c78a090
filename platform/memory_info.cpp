/*
 * Takes the heap figure from mallinfo2() and the system figure from sysconf().
 */
#include "memory_info.h"

#include <malloc.h>
#include <unistd.h>

namespace qx {

FreeMemory free_memory() {
  FreeMemory figures;
  const struct mallinfo2 info = mallinfo2();
  figures.heap_free = info.fordblks;
  const long pages = sysconf(_SC_AVPHYS_PAGES);
  const long page_size = sysconf(_SC_PAGESIZE);
  // sysconf() gives -1 for an unavailable figure; system_free then stays 0.
  if (pages > 0 && page_size > 0) {
    figures.system_free = static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(page_size);
  }
  return figures;
}

}  // namespace qx
