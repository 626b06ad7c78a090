/*
 * Locates an almanac frame in a run of bytes, turns its pages into orbit records and computes
 * satellite positions from them. Decoding does the work that does not depend on time, such as the
 * mean motion and the sine and cosine of the perigee, so each position call only evaluates the
 * part that does. Table slots follow the page order, so an unused page leaves a gap and does not
 * shift the rest.
 */
#include "orbits.h"

#include <algorithm>
#include <cmath>

#include "file_io.h"
#include "frame.h"

namespace qx {
namespace {

constexpr std::array<std::uint8_t, 6> kFrameHeader{0x24, 0x24, 0x04, 0x04, 0x86, 0x00};
constexpr std::size_t kPageBytes = 32;


OrbitRecord decode_orbit(const std::uint8_t* page) {
  OrbitRecord o;
  const double toa = page[1] * 4096.0;
  const double week = read_be16(page + 2);  // unsigned here
  // Week 2 with a toa of 4096 s gives 1213696, the same scale as the t passed to
  // satellite_position.
  o.toa_abs = toa + week * kSecondsPerWeek;
  o.e = read_be16(page + 4) / 2097152.0;
  o.one_minus_e2 = 1.0 - o.e * o.e;
  o.sqrt_one_minus_e2 = std::sqrt(o.one_minus_e2);
  o.a = read_be32(page + 6) / 64.0;
  o.n = std::sqrt(kOrbitGm / (o.a * o.a * o.a));
  o.m0 = read_be32s(page + 10) / 536870912.0;
  // A raw value of 0x80000000 gives +1.0 here, but -1.0 in the signed reading of decode_page.
  o.incl = read_be32(page + 14) / 2147483648.0;  // unsigned for the schedule
  o.node0 = read_be32s(page + 18) / 536870912.0;
  // Subtracting the earth's rotation makes this the node's drift in the rotating earth-fixed
  // frame.
  o.node_rate = read_be16s(page + 22) / 68719476736.0 - kEarthRotationRate;
  const double w = read_be32s(page + 24) / 536870912.0;
  o.sin_w = std::sin(w);
  o.cos_w = std::cos(w);
  o.valid = true;
  return o;
}

}  // namespace

OrbitTable load_orbits(std::span<const std::uint8_t> bytes) {
  OrbitTable orbits{};
  const auto header = std::search(bytes.begin(), bytes.end(), kFrameHeader.begin(), kFrameHeader.end());
  if (header == bytes.end()) return orbits;
  std::size_t offset = static_cast<std::size_t>(header - bytes.begin()) + kFrameHeader.size();
  for (auto& orbit : orbits) {
    // The offset never exceeds the size, so this unsigned subtraction cannot wrap.
    if (bytes.size() - offset < kPageBytes) break;  // the page is cut by the end of the bytes
    const std::uint8_t* page = bytes.data() + offset;
    // Advanced before the status test, so a skipped page still uses up its slot and the index
    // stays PRN - 1.
    offset += kPageBytes;
    if (page[0] != 0) continue;
    orbit = decode_orbit(page);
  }
  return orbits;
}

OrbitTable load_orbits_file(const std::filesystem::path& file) {
  // Read without a limit, because the header may stand anywhere in the file.
  const auto bytes = file_io::read_file(file);
  if (!bytes) return OrbitTable{};
  return load_orbits(*bytes);
}

EcefPoint satellite_position(double t, const OrbitRecord& o) {
  // Negative for times before toa; the formulas hold in both directions.
  const double tk = t - o.toa_abs;
  const double m = o.m0 + o.n * tk;
  const double s = std::sin(m);
  const double c = std::cos(m);
  const double s2 = s * s, s3 = s2 * s, s4 = s3 * s, s5 = s4 * s, s6 = s5 * s;
  const double e = o.e;
  const double e2 = e * e, e3 = e2 * e, e4 = e3 * e, e5 = e4 * e, e6 = e5 * e;

  // Sine and cosine of the true anomaly as a power series in e (no Kepler iteration).
  const double c1 = 1.0 + 3.0 * e2 + 5.0 * e4 + 7.0 * e6;
  const double c2 = 2.0 * e + 4.0 * e3 + 6.0 * e5;
  const double c3 = -(4.5 * e2 + 28.333333333333332 * e4 + 96.83333333333333 * e6);
  const double c4 = -(10.666666666666666 * e3 + 52.0 * e5);
  const double c5 = 26.041666666666668 * e4 + 247.975 * e6;
  const double c6 = 64.8 * e5;
  const double c7 = -163.4013888888889 * e6;
  // For e = 0 only c1 = 1 remains, so sin_v is s and cos_v below is c: on a circle the true
  // anomaly equals the mean anomaly.
  const double sin_v = o.sqrt_one_minus_e2 *
                       (c1 * s + c2 * s * c + c3 * s3 + c4 * s3 * c + c5 * s5 + c6 * s5 * c + c7 * s6 * s);
  const double cos_v = c - (2.0 * e + 8.0 * e3 + 18.0 * e5) * s2 -
                       (4.5 * e2 + 12.5 * e4 + 24.5 * e6) * s2 * c +
                       (10.666666666666666 * e3 + 78.0 * e5) * s4 +
                       (26.041666666666668 * e4 + 151.08333333333334 * e6) * s4 * c - c6 * s6 +
                       c7 * s6 * c;

  // Angle-sum formulas for the argument of latitude, true anomaly plus argument of perigee, which
  // avoid an arctangent.
  const double sin_u = o.cos_w * sin_v + o.sin_w * cos_v;
  const double cos_u = o.cos_w * cos_v - o.sin_w * sin_v;
  const double r = o.a * o.one_minus_e2 / (1.0 + e * cos_v);
  const double xp = r * cos_u;
  const double yp = r * sin_u;
  // node_rate covers the earth's rotation since toa; the fmod term adds the part from the start of
  // that week up to toa.
  const double node = o.node0 + o.node_rate * tk - kEarthRotationRate * std::fmod(o.toa_abs, kSecondsPerWeek);
  const double cos_node = std::cos(node), sin_node = std::sin(node);
  const double cos_i = std::cos(o.incl);
  return EcefPoint{xp * cos_node - yp * cos_i * sin_node, xp * sin_node + yp * cos_i * cos_node,
                   yp * std::sin(o.incl)};
}

}  // namespace qx
