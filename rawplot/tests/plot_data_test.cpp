// The drawing data of the time series: per-column reduction with its breaks, round ticks, time
// ticks across midnight and days, the time axis, the colours of the fix kinds, the time
// arguments and the file names.
#include "plot_data.h"

#include <gtest/gtest.h>

#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "epoch_walk.h"
#include "layout.h"
#include "panels.h"
#include "plot_log_builder.h"

namespace qx::rawplot {
namespace {

using test::kMarch1;

// A step of a reduction: a point (column, value) or a break (column < 0).
struct Step {
  // The sign is tested before the cast to std::size_t, since a cast -1 would become a huge index
  // and count as a point past the end.
  int column;
  double value;
};
// The 0 is never read: a negative column sends the loop to interrupt(), which takes no value.
constexpr Step kBreak{-1, 0};

// What one column must hold after the steps of a case. The floats are compared with plain
// equality, which works because the cases use small whole numbers that a float holds exactly. A
// new case with a value such as 0.1 would need its rounding to float considered.
struct Expected {
  int column;
  std::uint32_t count;
  float first, last, low, high;
  // Whether the line runs into this column from an earlier point. A break inside a column does not
  // change this for the next one: after the points 1, break, 3 in column 2, the point in column 3
  // is still joined, because 3 came after the break.
  bool joined;
};

struct ReductionCase {
  const char* legend;
  std::vector<Step> steps;
  std::vector<Expected> columns;  // the columns with points; all others stay empty
};

// Each case is replayed into a fresh reducer, a step at a time and in order, since a break acts on
// the points that follow it. The result is then compared in two passes: the listed columns in
// full, the others for having no points.
TEST(SeriesReducer, KeepsFirstLastLowHighAndBreaksPerColumn) {
  const std::vector<ReductionCase> cases = {
      {"one point per column, joined after the first",
       {{0, 1}, {1, 2}, {2, 3}},
       {{0, 1, 1, 1, 1, 1, false}, {1, 1, 2, 2, 2, 2, true}, {2, 1, 3, 3, 3, 3, true}}},
      {"many points in a column keep their extremes and ends",
       {{1, 5}, {1, -2}, {1, 9}, {1, 4}},
       {{1, 4, 5, 4, -2, 9, false}}},
      {"a break before a later column: not joined",
       {{0, 1}, kBreak, {3, 2}},
       {{0, 1, 1, 1, 1, 1, false}, {3, 1, 2, 2, 2, 2, false}}},
      {"empty columns between joined points stay empty, the line goes on",
       {{0, 1}, {4, 2}},
       {{0, 1, 1, 1, 1, 1, false}, {4, 1, 2, 2, 2, 2, true}}},
      {"a break inside a column shows in the column only; the next one joins",
       {{2, 1}, kBreak, {2, 3}, {3, 4}},
       {{2, 2, 1, 3, 1, 3, false}, {3, 1, 4, 4, 4, 4, true}}},
      {"a break at the start changes nothing",
       {kBreak, {0, 7}, {1, 8}},
       {{0, 1, 7, 7, 7, 7, false}, {1, 1, 8, 8, 8, 8, true}}},
      {"columns past the end are the last one", {{9, 1}}, {{4, 1, 1, 1, 1, 1, false}}},
  };
  for (const ReductionCase& c : cases) {
    SCOPED_TRACE(c.legend);
    // The cases count on five columns, 0 to 4: the point at column 9 is expected in column 4. The
    // loop over the empty columns below uses the same 5, so change them together.
    SeriesReducer r(5);
    for (const Step& s : c.steps) {
      if (s.column < 0)
        r.interrupt();
      else
        r.add(static_cast<std::size_t>(s.column), s.value);
    }
    // Collects the columns a case lists, so that the pass below can tell which ones must have
    // stayed empty. Without that pass a point that also landed in a wrong column would go
    // unnoticed.
    std::set<int> expected_columns;
    for (const Expected& e : c.columns) {
      expected_columns.insert(e.column);
      const Column& got = r.columns()[static_cast<std::size_t>(e.column)];
      SCOPED_TRACE("column " + std::to_string(e.column));
      EXPECT_EQ(got.count, e.count);
      EXPECT_EQ(got.first, e.first);
      EXPECT_EQ(got.last, e.last);
      EXPECT_EQ(got.low, e.low);
      EXPECT_EQ(got.high, e.high);
      EXPECT_EQ(got.joined, e.joined);
    }
    for (int col = 0; col < 5; ++col) {
      if (expected_columns.count(col) == 0) {
        EXPECT_EQ(r.columns()[static_cast<std::size_t>(col)].count, 0u) << col;
      }
    }
  }
}

TEST(SeriesReducer, RangeOfAllPointsAndEmpty) {
  SeriesReducer r(3);
  EXPECT_TRUE(r.empty());
  // The three points share one column and their extremes are neither first in line nor in order:
  // the low is the second value, the high the third.
  for (double v : {4.0, -1.5, 12.0}) r.add(1, v);
  EXPECT_FALSE(r.empty());
  EXPECT_EQ(r.low(), -1.5);
  EXPECT_EQ(r.high(), 12.0);
}

TEST(TimeAxis, ColumnsAcrossTheSpanExactlyAndASingleTimeWidened) {
  // Both ends belong to the axis, so 999 seconds make 1000 different times and each gets a column
  // of its own.
  const TimeAxis axis(kMarch1, kMarch1 + 999, 1000);
  EXPECT_EQ(axis.column(kMarch1), 0u);
  EXPECT_EQ(axis.column(kMarch1 + 500), 500u);
  EXPECT_EQ(axis.column(kMarch1 + 999), 999u);  // the last time is in the last column
  // Times outside the axis go to the nearest end column rather than being refused, here 50 s
  // before the start and about 4000 s after the end.
  EXPECT_EQ(axis.column(kMarch1 - 50), 0u);
  EXPECT_EQ(axis.column(kMarch1 + 5000), 999u);

  const TimeAxis half_minute(kMarch1 + 30, kMarch1 + 60, 600);  // a short span stays exact
  EXPECT_EQ(half_minute.start(), kMarch1 + 30);
  EXPECT_EQ(half_minute.end(), kMarch1 + 60);
  EXPECT_EQ(half_minute.column(kMarch1 + 45), 300u);

  // A span of zero seconds would leave nothing to divide by, so the axis takes 30 s on either
  // side: 100 becomes 70 to 130, and the time lies 30 of 60 s along, at column 300 of 600.
  const TimeAxis single(kMarch1 + 100, kMarch1 + 100, 600);
  EXPECT_EQ(single.start(), kMarch1 + 70);
  EXPECT_EQ(single.end(), kMarch1 + 130);
  EXPECT_EQ(single.column(kMarch1 + 100), 300u);  // in the middle
}

TEST(NiceScale, RoundValuesCoveringTheData) {
  struct Case {
    double low, high;
    // Steers the step and is no strict bound on the labels: 0.13 to 0.61 with 6 wants step 0.1,
    // and rounding the ends outward to 0.1 and 0.7 gives seven labels.
    int max_ticks;
    double want_low, want_high, want_step;
    // The labels of one scale share their number of decimals, taken from the step and not from the
    // value: with step 0.5 the value 9 reads "9.0".
    std::vector<std::string> labels;
  };
  // The steps are 1, 2 or 5 times a power of ten, and the ends are multiples of the step around
  // the data: -12 to 7 with step 5 becomes -15 to 10. Equal ends, 10 and 10, are widened to 9 and
  // 11 so that the scale has a height.
  const std::vector<Case> cases = {
      {0, 10, 6, 0, 10, 2, {"0", "2", "4", "6", "8", "10"}},
      {3.2, 47.9, 5, 0, 60, 20, {"0", "20", "40", "60"}},
      {0.13, 0.61, 6, 0.1, 0.7, 0.1, {"0.1", "0.2", "0.3", "0.4", "0.5", "0.6", "0.7"}},
      {-12, 7, 5, -15, 10, 5, {"-15", "-10", "-5", "0", "5", "10"}},
      {10, 10, 5, 9, 11, 0.5, {"9.0", "9.5", "10.0", "10.5", "11.0"}},
      {-0.04, 0.02, 4, -0.04, 0.02, 0.02, {"-0.04", "-0.02", "0.00", "0.02"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.low) + " .. " + std::to_string(c.high));
    const ValueScale s = nice_scale(c.low, c.high, c.max_ticks);
    // Compared with a tolerance because steps such as 0.1 have no exact binary value, and their
    // multiples carry small rounding errors.
    EXPECT_NEAR(s.low, c.want_low, 1e-12);
    EXPECT_NEAR(s.high, c.want_high, 1e-12);
    EXPECT_NEAR(s.step, c.want_step, 1e-12);
    std::vector<std::string> labels;
    for (double v : s.ticks()) labels.push_back(s.label(v));
    EXPECT_EQ(labels, c.labels);
    // The plot spans the ticks and a pad beyond each end: the data never lies on the frame.
    EXPECT_NEAR(s.view_low(), s.low - ValueScale::kPad * (s.high - s.low), 1e-12);
    EXPECT_NEAR(s.view_high(), s.high + ValueScale::kPad * (s.high - s.low), 1e-12);
    // Strictly inside, even where the data ends on a tick: for 0 to 10 the view must start below 0
    // and end above 10.
    EXPECT_LT(s.view_low(), c.low);
    EXPECT_GT(s.view_high(), c.high);
    // On this plot y grows downward, so the highest tick has the smaller y. The view is 1 + 2 *
    // kPad times as tall as the tick range, which puts the top tick kPad / (1 + 2 * kPad) of the
    // height down; a pad of 0.1, for example, would give 8.33 of 100.
    const Rect plot{0, 0, 100, 100};
    EXPECT_NEAR(value_y(plot, s, s.high), 100 * ValueScale::kPad / (1 + 2 * ValueScale::kPad),
                1e-9);
    EXPECT_NEAR(value_y(plot, s, s.low), 100 - value_y(plot, s, s.high), 1e-9);
    // A value far beyond the axis runs along the middle of the pad, inside the frame.
    EXPECT_NEAR(series_y(plot, s, 1e9), value_y(plot, s, s.high) / 2, 1e-9);
    EXPECT_NEAR(series_y(plot, s, -1e9), 100 - value_y(plot, s, s.high) / 2, 1e-9);
    // Values on the axis keep their true place; series_y departs from value_y for values far
    // outside it.
    EXPECT_EQ(series_y(plot, s, s.high), value_y(plot, s, s.high));
  }
}

TEST(PageLayout, EveryPanelHasRoomOnEveryPage) {
  struct Page {
    const char* legend;
    // Pixels for the first three pages; the paper sizes are landscape and in points of 1/72 inch,
    // hence the fractions.
    double width, height;
  };
  for (const Page& page : {Page{"the smallest pixels", 640, 480}, Page{"the default", 1600, 1000},
                           Page{"the largest", 4000, 4000}, Page{"A4", 841.89, 595.28},
                           Page{"A3", 1190.55, 841.89}, Page{"letter", 792, 612}}) {
    SCOPED_TRACE(page.legend);
    const PageLayout l = page_layout(page.width, page.height);
    // Listed from top to bottom, which the running check of `above` relies on. The plots below
    // must keep the same order, because index i pairs each plot with its panel.
    const Rect* panels[] = {&l.altitude_panel, &l.speed_panel, &l.sats_panel, &l.dop_panel,
                            &l.signal_panel,   &l.error_panel, &l.fix_panel};
    const Rect* plots[] = {&l.altitude_plot, &l.speed_plot, &l.sats_plot, &l.dop_plot,
                           &l.signal_plot,   &l.error_plot, &l.fix_plot};
    // Starts at the header's lower edge, so the first panel is checked against the header and each
    // later one against the panel before it.
    double above = l.header.bottom();
    for (std::size_t i = 0; i < std::size(panels); ++i) {
      SCOPED_TRACE(i);
      EXPECT_GE(panels[i]->y, above);  // top to bottom, none over another
      EXPECT_GE(plots[i]->h, 8 * l.scale);
      EXPECT_EQ(plots[i]->x, l.altitude_plot.x);  // one time axis for all
      EXPECT_EQ(plots[i]->w, l.altitude_plot.w);
      EXPECT_LE(plots[i]->bottom(), panels[i]->bottom() + 0.5);  // rounded to whole units
      above = panels[i]->bottom();
    }
    EXPECT_GE(l.signal_plot.h, 10 * 4 * l.scale);  // ten strips of a few units each
    EXPECT_GE(l.time_labels_y, l.fix_plot.bottom());
    EXPECT_LE(l.time_labels_y + 2.4 * l.font, page.height);  // the time and the date line
    EXPECT_GE(l.track_plot.x, l.track_panel.x);
    EXPECT_LE(l.sky_panel.bottom(), page.height);
    EXPECT_LT(l.track_panel.right(), l.altitude_panel.x);
    EXPECT_LE(l.altitude_panel.right(), page.width);
  }
}

// nice_step rounds up to the next 1, 2 or 5 times a power of ten, and round_step_below rounds
// down. A value already on such a step stays: 2000 gives 2000, while 1999 drops to 1000.
TEST(NiceStep, OneTwoFiveAboveAndBelow) {
  EXPECT_EQ(nice_step(0.7), 1.0);
  EXPECT_EQ(nice_step(1.0), 1.0);
  EXPECT_EQ(nice_step(1.2), 2.0);
  EXPECT_EQ(nice_step(3.0), 5.0);
  EXPECT_EQ(nice_step(7.0), 10.0);
  EXPECT_NEAR(nice_step(0.031), 0.05, 1e-15);
  EXPECT_EQ(round_step_below(7.0), 5.0);
  EXPECT_EQ(round_step_below(1999.0), 1000.0);
  EXPECT_EQ(round_step_below(2000.0), 2000.0);
  EXPECT_NEAR(round_step_below(0.3), 0.2, 1e-15);
}

// Puts a tick into one string, the date after the text, so that a single comparison also shows
// which ticks carry a date.
std::vector<std::string> texts(const std::vector<TimeTick>& ticks) {
  std::vector<std::string> out;
  for (const TimeTick& t : ticks) out.push_back(t.date.empty() ? t.text : t.text + " " + t.date);
  return out;
}

TEST(TimeTicks, RoundStepsWithTheDateAtTheFirstTickAndEachNewDay) {
  struct Case {
    const char* legend;
    // Both ends count: a tick exactly on one is kept, as 01:00 and 02:00 are in the one-hour case.
    std::int64_t first, last;
    int max_ticks;
    std::vector<std::string> want;
  };
  const std::int64_t d = 86400;
  // The step is the finest round one that keeps within max_ticks: from 01:00:07 to 01:29,
  // five-minute steps would give five ticks where 4 are allowed, so ten-minute steps leave 01:10
  // and 01:20. With steps of a day the text is month and day and the date part holds the year,
  // which then appears at the first tick and again at a new year.
  const std::vector<Case> cases = {
      {"seconds",
       kMarch1 + 3600 + 7,
       kMarch1 + 3600 + 44,
       5,
       {"01:00:10 2026-03-01", "01:00:20", "01:00:30", "01:00:40"}},
      {"minutes", kMarch1 + 3600 + 7, kMarch1 + 3600 + 29 * 60, 4, {"01:10 2026-03-01", "01:20"}},
      {"one hour: five labels, ends included (seven would be one too many)",
       kMarch1 + 3600,
       kMarch1 + 7200,
       6,
       {"01:00 2026-03-01", "01:15", "01:30", "01:45", "02:00"}},
      {"hours across midnight",
       kMarch1 + 22 * 3600 + 600,
       kMarch1 + d + 2 * 3600 + 3000,
       6,
       {"23:00 2026-03-01", "00:00 2026-03-02", "01:00", "02:00"}},
      {"six hours over two days",
       kMarch1 + 5 * 3600,
       kMarch1 + d + 20 * 3600,
       8,
       {"06:00 2026-03-01", "12:00", "18:00", "00:00 2026-03-02", "06:00", "12:00", "18:00"}},
      {"a week in days",
       kMarch1 + 3600,
       kMarch1 + 7 * d + 3600,
       8,
       {"03-02 2026", "03-03", "03-04", "03-05", "03-06", "03-07", "03-08"}},
      {"across the year's end",
       kMarch1 - 60 * d,
       kMarch1 - 56 * d,
       6,
       {"12-31 2025", "01-01 2026", "01-02", "01-03", "01-04"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.legend);
    const std::vector<TimeTick> ticks = time_ticks(c.first, c.last, c.max_ticks);
    EXPECT_EQ(texts(ticks), c.want);
    for (const TimeTick& t : ticks) {
      EXPECT_GE(t.time, c.first);
      EXPECT_LE(t.time, c.last);
    }
  }
}

// Checks bounds instead of texts: the limit must hold for 400 days too, and at least two ticks
// must remain for the axis to show a scale.
TEST(TimeTicks, ALongSpanStaysWithinTheLimit) {
  const std::vector<TimeTick> ticks = time_ticks(kMarch1, kMarch1 + 400LL * 86400, 6);
  EXPECT_LE(ticks.size(), 6u);
  EXPECT_GE(ticks.size(), 2u);
}

TEST(FixKindColour, EachKindItsOwnColourAndLabel) {
  EXPECT_EQ(fix_kind_colour(FixKind::fix_3d), rgb(0x2E9E44));
  EXPECT_EQ(fix_kind_colour(FixKind::fix_2d), rgb(0xE89A0C));
  EXPECT_EQ(fix_kind_colour(FixKind::dead_reckoning), rgb(0x8E44C8));
  EXPECT_EQ(fix_kind_colour(FixKind::none), rgb(0x9A9A9A));
  EXPECT_STREQ(fix_kind_label(FixKind::fix_3d), "3D");
  EXPECT_STREQ(fix_kind_label(FixKind::fix_2d), "2D");
  EXPECT_STREQ(fix_kind_label(FixKind::dead_reckoning), "DR");
  EXPECT_STREQ(fix_kind_label(FixKind::none), "no fix");
}

TEST(SignalColour, DarkToLightAndClamped) {
  EXPECT_EQ(signal_colour(0.0), rgb(0x440154));
  EXPECT_EQ(signal_colour(1.0), rgb(0xFDE725));
  EXPECT_EQ(signal_colour(-3.0), signal_colour(0.0));
  EXPECT_EQ(signal_colour(7.0), signal_colour(1.0));
  // The usual Rec. 709 weights for brightness, in which green counts most. They let colours of
  // different hue be compared as lighter or darker.
  auto light = [](const Rgb& c) { return 0.2126 * c.r + 0.7152 * c.g + 0.0722 * c.b; };
  // Adding 0.1 repeatedly ends just below 1.0, so the last step up to the light end is still
  // tested.
  for (double f = 0.1; f <= 1.0; f += 0.1)
    EXPECT_GT(light(signal_colour(f)), light(signal_colour(f - 0.1)));
}

// A duration shows its two largest units at most and leaves out a zero one: 2 h 10 min 5 s loses
// its seconds, and 600 s is "10 min". A negative duration reads as zero.
TEST(Texts, DatesAndDurations) {
  EXPECT_EQ(utc_text(kMarch1 + 86399), "2026-03-01 23:59:59");
  EXPECT_EQ(date_text(kMarch1 - 1), "2026-02-28");
  EXPECT_EQ(duration_text(45), "45 s");
  EXPECT_EQ(duration_text(303), "5 min 3 s");
  EXPECT_EQ(duration_text(600), "10 min");
  EXPECT_EQ(duration_text(2 * 3600 + 600 + 5), "2 h 10 min");
  EXPECT_EQ(duration_text(3 * 86400 + 4 * 3600), "3 d 4 h");
  EXPECT_EQ(duration_text(-5), "0 s");
}

TEST(TimeArgument, DatesTimesOfDayAndRefusals) {
  struct Case {
    const char* text;
    bool ok;
    bool time_of_day;
    // Seconds since midnight for a time of day, otherwise seconds since 1970 in UTC. 23:59:30 is
    // 82800 + 3540 + 30 = 86370.
    std::int64_t value;
  };
  // Seconds and the Z are optional after a date, but a bare time takes no Z and a bare date is
  // refused. The day must exist: 29 February passes in 2024, which lies 366 + 365 days before 1
  // March 2026, and fails in 2025.
  const std::vector<Case> cases = {
      {"2026-03-01T12:00:00Z", true, false, kMarch1 + 43200},
      {"2026-03-01 12:00", true, false, kMarch1 + 43200},
      {"2026-03-01t12:00:30", true, false, kMarch1 + 43230},
      {"2024-02-29T00:00", true, false, kMarch1 - (366 + 365) * 86400LL},
      {"12:00", true, true, 43200},
      {"23:59:30", true, true, 86370},
      {"00:00:00", true, true, 0},
      {"2025-02-29T00:00", false, false, 0},
      {"2026-04-31T10:00", false, false, 0},
      {"24:00", false, false, 0},
      {"12:60", false, false, 0},
      {"12", false, false, 0},
      {"12:00Z", false, false, 0},
      {"2026-03-01", false, false, 0},
      {"", false, false, 0},
      {"noon", false, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const std::optional<TimeArgument> t = parse_time_argument(c.text);
    // ASSERT rather than EXPECT, because the lines below dereference t and must not run when an
    // argument that should parse did not.
    ASSERT_EQ(t.has_value(), c.ok);
    if (!c.ok) continue;
    EXPECT_EQ(t->time_of_day, c.time_of_day);
    EXPECT_EQ(t->value, c.value);
  }
}

TEST(TimeArgument, ATimeOfDayIsItsFirstTimeAtOrAfterTheReference) {
  const TimeArgument noon{true, 43200};
  EXPECT_EQ(noon.resolve(kMarch1 + 3600), kMarch1 + 43200);           // later that day
  EXPECT_EQ(noon.resolve(kMarch1 + 43200), kMarch1 + 43200);          // the reference itself
  EXPECT_EQ(noon.resolve(kMarch1 + 50000), kMarch1 + 86400 + 43200);  // the next day
  // A full date ignores the reference, even one that lies later than the date itself.
  const TimeArgument absolute{false, kMarch1 + 5};
  EXPECT_EQ(absolute.resolve(kMarch1 + 99999), kMarch1 + 5);
}

}  // namespace
}  // namespace qx::rawplot
