// Text in the built-in font: metrics, a glyph's pixels, clipping, the pen.
#include <gtest/gtest.h>

#include "platform/platform.h"

namespace {

class Text : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(graphics_open(), GR_OK); }
  void TearDown() override { graphics_close(); }
};

int lit(int left, int top, int w, int h) {
  int n = 0;
  for (int y = top; y < top + h; ++y)
    for (int x = left; x < left + w; ++x) n += get_pixel(x, y) != 0;
  return n;
}

TEST_F(Text, MetricsAreEightByEightCells) {
  EXPECT_EQ(text_width("a"), 8);
  EXPECT_EQ(text_width("Esc"), 24);
  EXPECT_EQ(text_width(""), 0);
  EXPECT_EQ(text_height("a"), 8);
}

TEST_F(Text, GlyphPixelsLandAtTheTopLeftCorner) {
  set_colour(LIGHTCYAN);
  set_bk_colour(BLUE);
  out_text_xy(10, 20, "A");
  // The bar of the A: row 3, columns 1-5 of the cell.
  for (int x = 0; x < 8; ++x) EXPECT_EQ(get_pixel(10 + x, 23), x >= 1 && x <= 5 ? LIGHTCYAN : BLACK) << x;
  EXPECT_EQ(get_pixel(13, 20), LIGHTCYAN);   // the apex
  EXPECT_EQ(lit(10, 20, 8, 8), lit(0, 0, 640, 480));   // nothing outside its cell
}

TEST_F(Text, ArrowsBlocksAndBoxDrawingAreDrawn) {
  const char text[] = {'\x18', '\x19', '\xDB', '\xC4', '\xB3', '\xC9', '\xCD', '\0'};
  out_text_xy(0, 0, text);
  EXPECT_EQ(lit(16, 0, 8, 8), 64);      // full block
  EXPECT_EQ(lit(24, 3, 8, 1), 8);       // single horizontal line runs across the cell
  EXPECT_EQ(lit(32 + 3, 0, 1, 8), 8);   // single vertical line runs down the cell
  EXPECT_GT(lit(0, 0, 8, 8), 8);        // up arrow
  EXPECT_GT(lit(8, 0, 8, 8), 8);        // down arrow
  EXPECT_EQ(lit(48, 2, 8, 1) + lit(48, 4, 8, 1), 16);   // double horizontal
}

TEST_F(Text, TextIsClippedPixelByPixelAndMovesThePen) {
  set_viewport(100, 100, 119, 199, true);
  out_text_xy(-4, 0, "HHHH");
  set_viewport(0, 0, 639, 479, true);
  EXPECT_EQ(lit(0, 0, 100, 480) + lit(120, 0, 520, 480), 0);
  EXPECT_GT(lit(100, 100, 20, 8), 0);

  clear_device();
  move_to(5, 5);
  out_text("abc");
  EXPECT_EQ(get_x(), 5 + 24);
  EXPECT_EQ(get_y(), 5);
}

TEST_F(Text, TextIgnoresExclusiveOr) {
  set_write_mode(XOR_PUT);
  set_colour(RED);
  out_text_xy(0, 0, "\xDB");
  out_text_xy(0, 0, "\xDB");
  EXPECT_EQ(get_pixel(3, 3), RED);
}

}  // namespace
