// Any bytes as "1032.alm": decoded into pages, each valid page formatted for screen and report.
#include <cstddef>
#include <cstdint>
#include <span>

#include "almanac_pages.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  qx::AlmanacPageTable pages{};
  const int count = qx::decode_almanac_pages(std::span<const std::uint8_t>(data, size), pages);
  if (count < 0 || count > qx::kAlmanacPages) __builtin_trap();
  for (int k = 0; k < qx::kAlmanacPages; ++k) {
    if (pages[static_cast<std::size_t>(k)].valid) (void)qx::almanac_page_texts(pages[static_cast<std::size_t>(k)], k + 1);
  }
  (void)qx::almanac_report_text(pages);
  return 0;
}
