// The wavenumber axis: mapping with its break at 2000 cm-1, the inverse
// mapping, and the ticks.
#include "tests/display/display_fixture.h"

namespace {

using test_display::DisplayTest;

class AxisTest : public DisplayTest {};

TEST_F(AxisTest, FullRangeBreaksAtColumn255WithTheTwoScales) {
  compute_axis_map();
  EXPECT_EQ(axis_map.break_x, 255);
  EXPECT_FLOAT_EQ(axis_map.scale_high, 255.0f / 2400.0f);
  EXPECT_FLOAT_EQ(axis_map.scale_low, 384.0f / 1800.0f);
  EXPECT_EQ(wavenumber_to_pixel(2000.0f), 255);
  EXPECT_EQ(wavenumber_to_pixel(4400.0f), 0);
  EXPECT_EQ(wavenumber_to_pixel(200.0f), 639);
}

struct UniformCase {
  float high, low;
  int break_x;
};

TEST_F(AxisTest, RangeOnOneSideOfTheBreakHasOneScale) {
  const UniformCase cases[] = {
      {4000.0f, 2500.0f, 852},  // above: break lies right of the plot
      {2000.0f, 400.0f, 0},     // ends at the break
      {1800.0f, 400.0f, -91},   // below: break lies left of the plot
  };
  for (const UniformCase& c : cases) {
    SCOPED_TRACE(c.high);
    ws.range_high = c.high;
    ws.range_low = c.low;
    compute_axis_map();
    EXPECT_FLOAT_EQ(axis_map.scale_high, 639.0f / (c.high - c.low));
    EXPECT_FLOAT_EQ(axis_map.scale_low, axis_map.scale_high);
    EXPECT_EQ(axis_map.break_x, c.break_x);
    EXPECT_EQ(wavenumber_to_pixel(c.high), 0);
    EXPECT_EQ(wavenumber_to_pixel(c.low), 639);
  }
}

TEST_F(AxisTest, ShiftMovesTheBreakAndEveryColumn) {
  ws.x_shift = -15;
  compute_axis_map();
  EXPECT_EQ(axis_map.break_x, 240);
  EXPECT_EQ(wavenumber_to_pixel(4400.0f), -14);  // -14.55, truncated toward zero
  EXPECT_EQ(wavenumber_to_pixel(2000.0f), 240);
}

TEST_F(AxisTest, PixelToWavenumberInvertsTheMapping) {
  const float ranges[][2] = {{4400, 200}, {4000, 2500}, {1800, 400}, {2345.5f, 1822.25f}};
  for (const auto& r : ranges) {
    ws.range_high = r[0];
    ws.range_low = r[1];
    compute_axis_map();
    EXPECT_NEAR(pixel_to_wavenumber(0), r[0], 0.01f);
    EXPECT_NEAR(pixel_to_wavenumber(639), r[1], 0.01f);
    for (int x = 5; x < 639; x += 37) {
      SCOPED_TRACE(x);
      const float w = pixel_to_wavenumber(x);
      EXPECT_NEAR(wavenumber_to_pixel(w), x, 1);
    }
  }
}

struct TickCase {
  float high, low;
  std::vector<float> ticks;
};

TEST_F(AxisTest, TicksStartBelowTheTopOfTheRangeAndStepByHalfADecade) {
  const TickCase cases[] = {
      {4400, 200, {4000, 3500, 3000, 2500, 2000, 1500, 1000, 500}},
      // a tick exactly at the top of the range is not drawn
      {4000, 400, {3500, 3000, 2500, 2000, 1500, 1000, 500}},
      {1000, 400, {950, 900, 850, 800, 750, 700, 650, 600, 550, 500, 450, 400}},
      {2250, 1950, {2000}},
  };
  for (const TickCase& c : cases) {
    SCOPED_TRACE(c.high);
    float values[MAX_TICKS];
    char labels[MAX_TICKS][7];
    const int count = compute_ticks(c.high, c.low, values, labels);
    ASSERT_EQ(count, static_cast<int>(c.ticks.size()));
    for (int i = 0; i < count; ++i) {
      EXPECT_EQ(values[i], c.ticks[i]);
      char expected[16];
      snprintf(expected, sizeof expected, "%5.0f", c.ticks[i]);
      EXPECT_STREQ(labels[i], expected);
    }
  }
}

TEST_F(AxisTest, DegenerateRangesGiveAFewTicksAndReturn) {
  // A low end of 0 must not hang the decade search; a top of 10 cm-1 or
  // less must not divide by a zero step or overrun the label table.
  const float ranges[][2] = {{4400, 0}, {10, 5}, {3, 0}, {1, -1}};
  for (const auto& r : ranges) {
    float values[MAX_TICKS];
    char labels[MAX_TICKS][7];
    const int count = compute_ticks(r[0], r[1], values, labels);
    EXPECT_GE(count, 0);
    EXPECT_LE(count, MAX_TICKS);
  }
}

TEST_F(AxisTest, TickMarksAndLabelsAreDrawnAtTheirColumns) {
  fill_slot(0, band_curve(), 4000, 400);
  draw_plot_frame();
  draw_spectra(0, 0, 0, 1);
  const int bottom = plot_area.bottom_y;
  // the 4000 tick at column 42: five pixels up from the bottom, one wide
  for (int y = bottom - 5; y <= bottom - 3; ++y) {
    EXPECT_EQ(test_display::pixel(42, y), BLUE) << y;
    EXPECT_EQ(test_display::pixel(41, y), WHITE) << y;
    EXPECT_EQ(test_display::pixel(43, y), WHITE) << y;
  }
  EXPECT_TRUE(test_display::text_shown_at(42 - 20, bottom - 8 - 5, BLUE, " 4000", WHITE));
  EXPECT_TRUE(test_display::text_shown_at(255 - 20, bottom - 8 - 5, BLUE, " 2000", WHITE));
}

}  // namespace
