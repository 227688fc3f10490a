// Narrowing the displayed range with a mouse drag, the click without drag,
// and the overview box.
#include "tests/app/command_loop_fixture.h"

namespace {

using test_loop::LoopTest;

// Every test starts with two spectra open and, as the checks below show, a displayed range of 4400
// to 200.
class RangeTest : public LoopTest {
 protected:
  void SetUp() override {
    LoopTest::SetUp();
    open_spectra(2);
  }
  // The press arrives through the key input as a click; the selection
  // then follows the held button.
  static int drag(int x1, int y1, int x2, int y2) {
    // The longest possible line, with four 11-character integers, takes 53 characters, so 80 bytes
    // leave room to spare.
    char script[80];
    snprintf(script, sizeof script, "drag %d %d %d %d\n", x1, y1, x2, y2);
    script_load_text(script);
    // The press has to be read before the selection is applied, as in the program's own key input.
    // EXPECT is used because a fatal ASSERT cannot stand in a function that returns a value.
    EXPECT_EQ(read_workspace_key(), MOUSE_CLICK);
    return apply_range_selection();
  }
};

TEST_F(RangeTest, DraggingEitherWayGivesTheRangeTheBandCovers) {
  // Both limits are converted before the drag, since the selection replaces the range that the
  // conversion depends on.
  const float high = pixel_to_wavenumber(100);
  const float low = pixel_to_wavenumber(400);
  EXPECT_EQ(drag(100, 150, 400, 150), 1);
  EXPECT_FLOAT_EQ(ws.range_high, high);
  EXPECT_FLOAT_EQ(ws.range_low, low);
  EXPECT_EQ(ws.zoomed, 1);
  EXPECT_FLOAT_EQ(ws.prev_range_high, 4400.0f);
  EXPECT_FLOAT_EQ(ws.prev_range_low, 200.0f);

  // The full range is put back by hand, so columns 100 and 400 stand for the same wavenumbers
  // again and the limits of the first pass can be reused for the leftward drag.
  ws.range_high = 4400.0f;
  ws.range_low = 200.0f;
  press(KEY_F10);
  EXPECT_EQ(drag(400, 150, 100, 150), 1);
  EXPECT_FLOAT_EQ(ws.range_high, high);
  EXPECT_FLOAT_EQ(ws.range_low, low);
}

TEST_F(RangeTest, ABandPastAnEndOfThePlotKeepsThatEnd) {
  ws.x_shift = 30;  // the curves start 30 columns into the plot
  press(KEY_F10);
  const float low = pixel_to_wavenumber(300);
  drag(0, 150, 300, 150);
  EXPECT_FLOAT_EQ(ws.range_high, 4400.0f);
  EXPECT_FLOAT_EQ(ws.range_low, low);

  ws.range_high = 4400.0f;
  ws.range_low = 200.0f;
  // With the opposite shift the curves end short of the right edge. Column 636 lies past that end,
  // so the low limit stays at 200 while the high one comes from column 300.
  ws.x_shift = -30;
  press(KEY_F10);
  const float high = pixel_to_wavenumber(300);
  drag(636, 150, 300, 150);
  EXPECT_FLOAT_EQ(ws.range_high, high);
  EXPECT_FLOAT_EQ(ws.range_low, 200.0f);
}

TEST_F(RangeTest, AClickWithoutDragShowsTheReadoutAndChangesNothing) {
  // The whole plot is compared afterwards, so anything drawn during the click must have been
  // removed again.
  const auto before = plot_pixels();
  script_load_text("click 250 150\n");
  ASSERT_EQ(read_workspace_key(), MOUSE_CLICK);
  EXPECT_EQ(apply_range_selection(), 0);
  EXPECT_FLOAT_EQ(ws.range_high, 4400.0f);
  EXPECT_FLOAT_EQ(ws.range_low, 200.0f);
  EXPECT_EQ(ws.zoomed, 0);
  EXPECT_EQ(plot_pixels(), before);
  const float w = pixel_to_wavenumber(250);
  // 10000 / w turns cm-1 into micrometres: w = 2500 would read "WAVENO 2500.00 (4.00M)".
  char text[64];
  snprintf(text, sizeof text, "WAVENO %6.2f (%4.2fM)", w, 10000.0f / w);
  EXPECT_TRUE(test_display::text_shown_at(440, layout.plot_bottom + 11, RED, text));
}

TEST_F(RangeTest, TheBandStaysFivePixelsAboveThePlotBottom) {
  const auto before = test_display::screen();
  script_load_text("drag 100 200 300 420\n");
  ASSERT_EQ(read_workspace_key(), MOUSE_CLICK);
  int x1 = 0, x2 = 0;
  // Calling the selection directly returns only its columns and leaves the band on the screen,
  // where its lower edge can be examined.
  select_range(x1, x2);
  EXPECT_EQ(x1, 100);
  EXPECT_EQ(x2, 300);
  const auto after = test_display::screen();
  const int row = layout.plot_bottom - 5;
  int changed_on_row = 0;
  for (int x = 100; x <= 300; ++x) changed_on_row += after[row * 640 + x] != before[row * 640 + x];
  EXPECT_GT(changed_on_row, 50);  // the dashed lower edge
  // Nothing may change from plot_bottom - 4 down to the row above the bar, over the full width of
  // the screen.
  for (int y = row + 1; y < layout.bar_top; ++y)
    for (int x = 0; x < 640; ++x) ASSERT_EQ(after[y * 640 + x], before[y * 640 + x]) << x << "," << y;
}

TEST_F(RangeTest, SelectionsNestAndTheOverviewMarksTheChosenPart) {
  drag(100, 150, 500, 150);
  // Kept because the second drag overwrites the current range; these values must then turn up as
  // the previous one.
  const float first_high = ws.range_high;
  const float first_low = ws.range_low;
  press(KEY_F10);
  const float high = pixel_to_wavenumber(200);
  const float low = pixel_to_wavenumber(300);
  drag(200, 150, 300, 150);
  EXPECT_FLOAT_EQ(ws.prev_range_high, first_high);
  EXPECT_FLOAT_EQ(ws.prev_range_low, first_low);
  EXPECT_FLOAT_EQ(ws.range_high, high);
  EXPECT_FLOAT_EQ(ws.range_low, low);
  EXPECT_LT(ws.range_high, first_high);
  EXPECT_GT(ws.range_low, first_low);

  // the overview: the first range in the box, the second marked in yellow
  const int left = layout.max_x - OVERVIEW_WIDTH;
  const int top = layout.plot_bottom + 20;
  const int bottom = layout.plot_bottom + OVERVIEW_BOTTOM;
  int first_yellow = -1, last_yellow = -1;
  for (int x = left; x <= layout.max_x; ++x)
    if (test_display::pixel(x, (top + bottom) / 2 + 30) == YELLOW) {
      if (first_yellow < 0) first_yellow = x;
      last_yellow = x;
    }
  // With no yellow found, last_yellow would still be -1 and pass its own check below, so the test
  // stops here.
  ASSERT_GE(first_yellow, 0);
  EXPECT_GT(first_yellow, left + 5);
  EXPECT_LT(last_yellow, layout.max_x - 5);
  EXPECT_GT(test_display::count_colour(WHITE, left, top, layout.max_x, bottom), 1000);
}

TEST_F(RangeTest, ABandNarrowerThanOneWavenumberGivesARangeOneWide) {
  // A range of 10 cm-1 over some 639 columns gives about 0.16 cm-1 for the ten columns dragged,
  // well under the minimum of 1.
  ws.range_high = 1010.0f;
  ws.range_low = 1000.0f;
  press(KEY_F10);
  const auto box_before = test_display::screen();
  drag(100, 150, 110, 150);
  EXPECT_FLOAT_EQ(ws.range_high - ws.range_low, 1.0f);
  const auto after = test_display::screen();
  for (int y = layout.plot_bottom + 20; y <= layout.plot_bottom + OVERVIEW_BOTTOM; ++y)
    for (int x = layout.max_x - OVERVIEW_WIDTH; x <= layout.max_x; ++x)
      ASSERT_EQ(after[y * 640 + x], box_before[y * 640 + x]) << "no overview";
}

}  // namespace
