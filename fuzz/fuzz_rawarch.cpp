// A raw log scanned as rawarch scans it, and the same bytes read as a GeoPackage geometry: no
// crash, and figures that hold together (every byte counted, the rows within the epochs, each
// point's blob giving back its position, each line of two points or more).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>

#include "gpkg_binary.h"
#include "log_scan.h"
#include "summary.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  (void)qx::rawarch::read_blob(std::span<const std::uint8_t>(data, size));
  if (size == 0) return 0;
  std::FILE* log = fmemopen(const_cast<std::uint8_t*>(data), size, "rb");
  if (log == nullptr) return 0;
  const qx::rawarch::LogScan scan = qx::rawarch::scan_log(log, true);
  std::fclose(log);
  const qx::rawarch::LogFigures& f = scan.figures;
  if (f.bytes != size || f.damaged_bytes > size || f.fixed + f.dead_reckoning > f.epochs ||
      scan.epochs.size() > f.epochs || scan.sha256.size() != 64 ||
      f.longest_gap_ms < 0)
    std::abort();
  qx::rawarch::Blob blob;
  for (const qx::rawarch::EpochRow& e : scan.epochs) {
    qx::rawarch::point_blob(e.longitude_deg, e.latitude_deg, 4326, blob);
    const auto info = qx::rawarch::read_blob(blob);
    if (!info || !info->envelope || info->envelope->min_x != e.longitude_deg ||
        info->envelope->max_y != e.latitude_deg)
      std::abort();
  }
  for (const qx::rawarch::TrackRow& t : scan.tracks)
    if (t.points.size() < 2) std::abort();
  if (qx::rawarch::summary_row("log", f).empty() || qx::rawarch::summary_json("log", f).empty())
    std::abort();
  return 0;
}
