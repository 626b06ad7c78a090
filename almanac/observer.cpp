/*
 * Converts a position in degrees into an earth-fixed point with local direction rows, and calendar
 * dates into seconds on the GPS scale. Both results feed the schedule computation, which needs
 * observer and satellites in the same frame and the same time scale.
 */
#include "observer.h"

#include <cmath>
#include <cstdio>

#include "ecef.h"
#include "orbits.h"

namespace qx {
namespace {

// Days before each month in a common year; gps_day_start corrects for leap years.
constexpr int kDaysBeforeMonth[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};

}  // namespace

Observer observer_setup(double latitude_deg, double longitude_deg, double mask_angle_deg) {
  const double phi = latitude_deg * kOrbitPi / 180.0;
  const double lambda = longitude_deg * kOrbitPi / 180.0;
  const double sin_phi = std::sin(phi), cos_phi = std::cos(phi);
  const double sin_lambda = std::sin(lambda), cos_lambda = std::cos(lambda);
  Observer o;
  // The ellipsoid's radius of curvature in the prime vertical. At latitude 0, longitude 0 the
  // point is (a, 0, 0), with north (0, 0, 1) and down (-1, 0, 0).
  const double n = kWgs84A / std::sqrt(1.0 - kWgs84E2 * sin_phi * sin_phi);
  o.x = cos_phi * n * cos_lambda;
  o.y = n * cos_phi * sin_lambda;
  o.z = sin_phi * (n * kWgs84OneMinusE2);
  o.north = {static_cast<float>(-sin_phi * cos_lambda), static_cast<float>(-sin_phi * sin_lambda),
             static_cast<float>(cos_phi)};
  o.east = {static_cast<float>(-sin_lambda), static_cast<float>(cos_lambda), 0.0f};
  o.down = {static_cast<float>(-cos_phi * cos_lambda), static_cast<float>(-cos_phi * sin_lambda),
            static_cast<float>(-sin_phi)};
  // Kept as a sine so elevations can be compared without an arcsine.
  o.sin_mask = std::sin(mask_angle_deg * kOrbitPi / 180.0);
  return o;
}

double gps_day_start(int year, int month, int day) {
  // A month out of range counts as January, which keeps the table index within bounds.
  const int month_index = (month >= 1 && month <= 12) ? month - 1 : 0;
  // Long arithmetic: a damaged date can never overflow the day count.
  long days = (static_cast<long>(year) - 1980) * 365 + kDaysBeforeMonth[month_index] + (day - 6);
  if (year >= 1980) days += static_cast<long>(year) / 4 - 1980 / 4 + 1;  // years divisible by 4
  // The sum above already includes this year's leap day, so January and February take it back. 6
  // January 1980 gives 0 + 1 - 1 = 0; 1 March 1980 gives 54 + 1 = 55.
  if (year % 4 == 0 && month <= 2) --days;
  return static_cast<double>(days % 7) * 3600.0 * 24.0 + static_cast<double>(days / 7) * 604800.0;
}

double gps_seconds_from_utc(const LocalTime& utc) {
  return gps_day_start(utc.year, utc.month, utc.day) + utc.hour * 3600.0 + utc.minute * 60.0 +
         utc.second;
}

std::string schedule_date_text(int year, int month, int day) {
  char text[64];
  // From 2000 on the year takes three digits: 5 March 2024 becomes "03/05/124", exactly 9
  // characters.
  std::snprintf(text, sizeof text, "%02d/%02d/%02d", month, day, year - 1900);
  std::string date = text;
  if (date.size() > 9) date.resize(9);
  return date;
}

}  // namespace qx
