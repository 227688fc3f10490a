// Drawing curves: the draw modes, exclusive-or removal, confinement to the
// plot, the drawing stride, legend lines and the text boxes.
#include "tests/display/display_fixture.h"

namespace {

using test_display::count_colour;
using test_display::count_colour_in_plot;
using test_display::pixel;
using test_display::screen;
using test_display::DisplayTest;

// Draws curves, legends and text boxes into the framebuffer, then judges them by counting pixels
// of a colour or by comparing whole-screen snapshots. The tests fill slots, paint the frame, and
// only then call draw_spectra, whose arguments are the first slot, an exclusive end, a draw mode,
// and 1 for exclusive-or or 0 for copy. Repainting the frame wipes the plot, which the tests do
// between drawings that must not mix. Drawing also writes the line style back into the slot, and
// the tests read it there.
class DrawingTest : public DisplayTest {
 protected:
  // The curves differ in phase, range and, for the third, sample count, so they cross without
  // coinciding. Nothing but the frame is drawn here; each test chooses its own mode.
  void open_three() {
    fill_slot(0, band_curve(250, 0.0), 4000, 400, "FIRST");
    fill_slot(1, band_curve(250, 0.05), 3800, 600, "SECOND");
    fill_slot(2, band_curve(200, 0.1), 4200, 500, "THIRD");
    draw_plot_frame();
  }
};

TEST_F(DrawingTest, FrameIsWhiteInsideABlueOutlineOnTheLightGreyBackground) {
  draw_plot_frame();
  EXPECT_EQ(get_bk_colour(), LIGHTGRAY);
  EXPECT_EQ(pixel(320, 160), WHITE);
  // The outline is two pixels thick, so white starts at column 2. This is why count_colour_in_plot
  // leaves out two pixels on each side.
  EXPECT_EQ(pixel(2, 160), WHITE);
  EXPECT_EQ(pixel(0, 160), BLUE);
  EXPECT_EQ(pixel(320, layout.plot_bottom), BLUE);
  EXPECT_EQ(pixel(320, layout.plot_bottom - 1), BLUE);
  EXPECT_EQ(pixel(639, 100), BLUE);
}

TEST_F(DrawingTest, DrawingTheSameCurveTwiceInExclusiveOrRestoresThePlot) {
  open_three();
  // Ticks, labels and legend lines must already be on screen before the first snapshot. They are
  // not undone by a second draw, so without this pass the restored screen could not equal the
  // snapshot.
  for (int i = 0; i < 3; ++i) draw_spectra(i, i, 0, 1);
  const int modes[] = {0, 1, 2, DRAW_ALL_DOTTED};
  for (int mode : modes) {
    for (int slot = 0; slot < 3; ++slot) {
      SCOPED_TRACE(mode * 10 + slot);
      const auto before = screen();
      draw_spectra(slot, slot, mode, 1);
      EXPECT_NE(screen(), before);
      draw_spectra(slot, slot, mode, 1);
      EXPECT_EQ(screen(), before);
    }
  }
}

TEST_F(DrawingTest, ExclusiveOrCurvesShowInTheirSlotColourOnWhite) {
  open_three();
  draw_spectra(1, 1, 1, 1);
  // To show the slot colour on white, the pen must be that colour xor white. In BGI numbers red is
  // 4 and white 15: the pen is 11, and 11 xor 15 gives 4 again.
  EXPECT_GT(count_colour_in_plot(slot_colour[1]), 300);
  EXPECT_EQ(count_colour_in_plot(slot_colour[0]), 0);
  EXPECT_EQ(count_colour_in_plot(slot_colour[2]), 0);
  // fill_slot sets style 1, dotted, so a 0 here can only come from the drawing call: mode 1 names
  // slot 1 as the solid one.
  EXPECT_EQ(ws.slots[1].line_style, 0);
  EXPECT_EQ(ws.slots[1].line_width, 1);
}

TEST_F(DrawingTest, ModeNamesTheSolidSlotAndTheRangeOfSlotsDrawn) {
  open_three();
  draw_spectra(0, 3, 1, 1);
  EXPECT_EQ(ws.slots[0].line_style, 1);
  EXPECT_EQ(ws.slots[1].line_style, 0);
  EXPECT_EQ(ws.slots[2].line_style, 1);
  const int dotted = count_colour_in_plot(slot_colour[0]);
  EXPECT_GT(dotted, 50);

  // Without a fresh frame, the next exclusive-or pass would cancel pixels of the curves already
  // there.
  draw_plot_frame();
  draw_spectra(0, 3, DRAW_ALL_DOTTED, 1);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(ws.slots[i].line_style, 1) << i;
  // a dotted curve sets fewer pixels than the same curve solid
  const int all_dotted = count_colour_in_plot(slot_colour[2]);
  draw_plot_frame();
  draw_spectra(2, 2, 2, 1);
  EXPECT_LT(all_dotted, count_colour_in_plot(slot_colour[2]) * 3 / 4);
}

TEST_F(DrawingTest, AnEmptyRangeOfSlotsStillDrawsTheFirst) {
  open_three();
  draw_spectra(0, 0, 0, 1);
  EXPECT_GT(count_colour_in_plot(slot_colour[0]), 300);
  EXPECT_EQ(count_colour_in_plot(slot_colour[1]), 0);
  // An end below the start behaves like an equal one: the first slot is drawn once and the loop
  // stops.
  draw_spectra(2, 1, DRAW_ALL_DOTTED, 1);
  EXPECT_GT(count_colour_in_plot(slot_colour[2]), 50);
  EXPECT_EQ(count_colour_in_plot(slot_colour[1]), 0);
}

TEST_F(DrawingTest, BlankModePaintsACopyCurveOutInWhite) {
  open_three();
  draw_spectra(1, 1, DRAW_ALL_SOLID, 0);
  const int drawn = count_colour_in_plot(slot_colour[1]);
  EXPECT_GT(drawn, 300);
  // the white curve is dotted: it paints out a part of the curve
  draw_spectra(1, 1, DRAW_BLANK, 0);
  EXPECT_LT(count_colour_in_plot(slot_colour[1]), drawn * 3 / 4);
}

struct ConfinementCase {
  const char* what;
  float y_scale, y_offset;
  int16_t x_shift;
  int column, row;  // where every pixel of the curve must lie (-1: any)
};

TEST_F(DrawingTest, ACurveOutsideThePlotRunsAlongItsBorderTwoPixelsInside) {
  // With the full-size plot ending at column 639 and row 319, two pixels inside means columns 2
  // and 637 and rows 2 and 317. Each case pushes the curve past one border only, so the other
  // coordinate is free.
  const ConfinementCase cases[] = {
      {"magnified above the top", 50.0f, 0.0f, 0, -1, 2},
      {"offset below the bottom", 1.0f, 400.0f, 0, -1, 317},
      {"shifted past the left edge", 1.0f, 0.0f, -2000, 2, -1},
      {"shifted past the right edge", 1.0f, 0.0f, 2000, 637, -1},
  };
  for (const ConfinementCase& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<uint16_t> flat(250, 200);
    // A wholly flat curve would make fill_slot fall back to the range 1 to 255. One sample of 100
    // makes the range 100 to 200 and puts the rest at its top.
    flat[0] = 100;  // y_min below the curve: the curve itself sits high
    fill_slot(0, flat, 4000, 400);
    ws.slots[0].y_scale = c.y_scale;
    ws.slots[0].y_offset = c.y_offset;
    ws.x_shift = c.x_shift;
    draw_plot_frame();
    draw_spectra(0, 0, DRAW_ALL_SOLID, 0);
    const int colour = slot_colour[0];
    int found = 0;
    for (int y = 0; y <= plot_area.bottom_y; ++y)
      for (int x = 0; x <= plot_area.right_x; ++x)
        if (pixel(x, y) == colour) {
          ++found;
          if (c.column >= 0) {
            EXPECT_EQ(x, c.column) << y;
          }
          // The first sample, at 4000, lies near column 42 and the second near 44. The segment
          // between them climbs from the low first value, so rows are checked only beyond column
          // 50.
          if (c.row >= 0 && x > 50) {  // past the first point
            EXPECT_EQ(y, c.row) << x;
          }
        }
    // An empty plot would pass the loops above without a single check.
    EXPECT_GT(found, 0);
  }
}

TEST_F(DrawingTest, SampleSkipDrawsThroughEverySecondSample) {
  // Samples alternate low and high: drawn through every second sample the
  // curve is one flat line.
  std::vector<uint16_t> zigzag(250);
  for (int k = 0; k < 250; ++k) zigzag[k] = k % 2 ? 220 : 40;
  fill_slot(0, zigzag, 4000, 400);
  ws.slots[0].sample_skip = 1;
  draw_plot_frame();
  draw_spectra(0, 0, DRAW_ALL_SOLID, 0);
  const int colour = slot_colour[0];
  const int row = plot_area.bottom_y;  // sample 40 is y_min
  EXPECT_GT(count_colour(colour, 0, row - 3, 639, row - 1) + count_colour(colour, 0, row, 639, row), 0);
  // The samples of 220 would reach far above this row if the skip were ignored; the second half of
  // the test shows that they do once it is 0.
  EXPECT_EQ(count_colour(colour, 0, 0, 639, row - 20), 0);

  ws.slots[0].sample_skip = 0;
  draw_plot_frame();
  draw_spectra(0, 0, DRAW_ALL_SOLID, 0);
  EXPECT_GT(count_colour(colour, 0, 0, 639, row - 20), 1000);
}

TEST_F(DrawingTest, TheLastThinnedPointIsLeftUnjoined) {
  // Intended: the polyline ends at the next-to-last point.
  std::vector<uint16_t> flat(10, 128);
  // The two end values fix the y range at 1 to 255, which puts the flat part at mid-height.
  flat[0] = 1;
  flat[9] = 255;
  fill_slot(0, flat, 4000, 400);
  draw_plot_frame();
  draw_spectra(0, 0, DRAW_ALL_SOLID, 0);
  const int colour = slot_colour[0];
  // point 8 of 10 lies at 4000 - 8 * 360 = 1120 cm-1; nothing is drawn beyond it
  compute_axis_map();
  // Measured from the right edge because 1120 lies below the break: 639 - 920 * 384 / 1800 gives
  // column 442. The last point, at 760, would be near column 519, so a joined segment would show
  // well past the two columns allowed for rounding.
  const int end_column = static_cast<int>(plot_area.right_x - (1120.0f - 200.0f) * axis_map.scale_low);
  EXPECT_GT(count_colour(colour, end_column - 10, 0, end_column, plot_area.bottom_y), 0);
  EXPECT_EQ(count_colour(colour, end_column + 2, 0, 639, plot_area.bottom_y), 0);
}

TEST_F(DrawingTest, LegendLineShowsTheTitleAndClearsAllButItsRightEnd) {
  open_three();
  const int h = text_height("a");
  const int y = layout.plot_bottom + (h + 2) * 2;
  // The green bar marks the whole legend row of slot 1, so whatever the drawing clears or leaves
  // can be counted. Columns 430 to 639 must survive, which is 210 columns times the text height.
  set_colour(GREEN);
  set_fill_style(SOLID_FILL, GREEN);
  bar(0, y, 639, y + h - 1);
  draw_spectra(1, 1, 1, 1);
  EXPECT_TRUE(test_display::text_shown_at(4, y, slot_colour[1], "SECOND"));
  EXPECT_EQ(count_colour(GREEN, 0, y, 429, y + h - 1), 0);
  EXPECT_EQ(count_colour(GREEN, 430, y, 639, y + h - 1), 210 * h);
  EXPECT_EQ(pixel(200, y + 2), LIGHTGRAY);
}

TEST_F(DrawingTest, ThumbnailDrawsThickTickMarksAndNoLegend) {
  open_three();
  const auto legend_before = screen();
  // draw_spectra scales to the global plot_area, so replacing it is enough to draw into a small
  // box. SetUp puts the full plot back before the next test.
  plot_area = {439, 339, 639, 437};
  draw_spectra(0, 3, DRAW_THUMBNAIL, 0);
  // ticks 3 pixels wide at the bottom of the box, no labels above them
  EXPECT_GT(count_colour(BLUE, 440, 432, 638, 436), 8 * 3 * 5 - 20);
  const auto after = screen();
  const int h = text_height("a");
  for (int y = layout.plot_bottom + h + 2; y < layout.bar_top; ++y)
    for (int x = 0; x < 430; ++x) ASSERT_EQ(after[y * 640 + x], legend_before[y * 640 + x]) << x << "," << y;
}

TEST_F(DrawingTest, ReadoutBoxAndBottomMessage) {
  draw_plot_frame();
  show_readout(RED, "A TITLE LONGER THAN THE BOX IS CUT AT ITS EDGE");
  EXPECT_EQ(pixel(479, 2), LIGHTGRAY);
  EXPECT_EQ(pixel(639, 15), LIGHTGRAY);
  EXPECT_EQ(pixel(478, 2), WHITE);
  EXPECT_TRUE(test_display::text_shown_at(479 + 8, 4, RED, "A TITLE LONGER"));
  EXPECT_EQ(pixel(320, 16), WHITE);

  show_bottom_message(MAGENTA, "NAME");
  const int top = layout.max_y - 8 - 5;
  EXPECT_EQ(pixel(5, top), LIGHTGRAY);
  EXPECT_EQ(pixel(634, layout.max_y - 2), LIGHTGRAY);
  // Four 8-pixel characters take 32 of the box's width, so the centred text starts at 5 + 597 / 2
  // = 303.
  EXPECT_TRUE(test_display::text_shown_at(5 + (639 - 10 - 32) / 2, top + 2, MAGENTA, "NAME"));
}

TEST_F(DrawingTest, XorLineTwiceRestoresAndShowsItsColourOnWhite) {
  open_three();
  draw_spectra(0, 3, 0, 1);
  const auto before = screen();
  draw_xor_line(300, 0, 300, 319, DARKGRAY);
  // The line covers 320 rows, but pixels where it crosses a curve or the outline take another
  // colour.
  EXPECT_GT(count_colour(DARKGRAY, 300, 0, 300, 319), 300);
  // Exclusive-or mode must not outlast the call, or later drawing would invert pixels instead of
  // setting them.
  EXPECT_EQ(get_write_mode(), COPY_PUT);
  draw_xor_line(300, 0, 300, 319, DARKGRAY);
  EXPECT_EQ(screen(), before);
}

}  // namespace
