// The observer of the visibility computations (ECEF position at height zero and its local
// north/east/down rows) and the GPS time scale the schedule and the simulator use.
#pragma once

#include <array>
#include <string>

#include "clock.h"

namespace qx {

struct Observer {
  double x = 0.0, y = 0.0, z = 0.0;  // ECEF, metres, on the ellipsoid (height 0)
  // Local rotation rows, single precision as the schedule has always kept them.
  std::array<float, 3> north{};
  std::array<float, 3> east{};
  std::array<float, 3> down{};
  double sin_mask = 0.0;  // sin of the mask angle; a satellite counts when up > sin_mask
};

// latitude/longitude in degrees (north/east positive, |lat| <= 90), mask angle in degrees.
Observer observer_setup(double latitude_deg, double longitude_deg, double mask_angle_deg);

// Seconds since the start of GPS week 0 at midnight of the calendar date (month 1..12,
// day 1..31). Day count from 6 January 1980 with every year divisible by 4 a leap year (right
// for 1901..2099); leap seconds not applied. Dates before 6 January 1980 give negative values.
double gps_day_start(int year, int month, int day);

// GPS seconds of a UTC calendar date and time (fields of `utc` as in LocalTime, taken as UTC):
// gps_day_start of the date + hour * 3600 + minute * 60 + second. For a GPS week and seconds
// of week the same scale is simply week * 604800 + seconds.
double gps_seconds_from_utc(const LocalTime& utc);

// "%02d/%02d/%02d" of month, day and year - 1900, cut to at most 9 characters.
std::string schedule_date_text(int year, int month, int day);

}  // namespace qx
