// Lines, rectangles, polygons, clipping and pixels on the headless framebuffer.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/platform.h"

namespace {

// Draws on the headless framebuffer and checks the result pixel by pixel. The buffer holds one
// byte per pixel, 640 to a row, and its height follows the current mode, so each snapshot is a
// copy sized by get_max_y. Exclusive-or tests compare whole snapshots, while the others read
// single pixels or count a colour over the full screen. Drawing state lasts from call to call, so
// a test puts the viewport back before it checks pixels in screen coordinates.
std::vector<uint8_t> screen() {
  const uint8_t* fb = framebuffer();
  return {fb, fb + 640 * (get_max_y() + 1)};
}

// Number of pixels where two screens differ (readable failure messages).
int differences(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  int n = 0;
  for (size_t i = 0; i < a.size() && i < b.size(); ++i) n += a[i] != b[i];
  return n + static_cast<int>(a.size() > b.size() ? a.size() - b.size() : b.size() - a.size());
}

int count_colour(int colour) {
  int n = 0;
  for (uint8_t p : screen()) n += p == colour;
  return n;
}

// A busy background so that exclusive-or drawing shows everywhere.
void stripes() {
  for (int y = 0; y <= get_max_y(); ++y)
    for (int x = 0; x < 640; ++x) put_pixel(x, y, (x / 3 + y / 5) % 16);
}

// Opening anew for each test restores the default state, and some tests lean on it: they draw in
// WHITE on BLACK with no colour set.
class Graphics : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(graphics_open(), GR_OK); }
  void TearDown() override { graphics_close(); }
};

struct Style {
  int style;
  unsigned pattern;
  int thickness;
};
const Style STYLES[] = {
    {SOLID_LINE, 0, NORM_WIDTH},   {SOLID_LINE, 0, THICK_WIDTH},  {DOTTED_LINE, 0, NORM_WIDTH},
    {DOTTED_LINE, 0, THICK_WIDTH}, {CENTER_LINE, 0, NORM_WIDTH},  {CENTER_LINE, 0, THICK_WIDTH},
    {DASHED_LINE, 0, NORM_WIDTH},  {DASHED_LINE, 0, THICK_WIDTH}, {USERBIT_LINE, 0xA5C3, NORM_WIDTH},
    {USERBIT_LINE, 0xA5C3, THICK_WIDTH},
};

// Each shape is drawn by one call sequence; the polyline crosses itself
// and turns back on itself, the star polygon is self-intersecting.
using Shape = void (*)();
// The shapes include edge cases: a line of one point, and a rectangle only two rows high whose
// sides have no room between them.
const Shape SHAPES[] = {
    [] { line(10, 10, 300, 47); },
    [] { line(200, 5, 190, 400); },
    [] { line(50, 50, 50, 50); },
    [] {
      move_to(20, 20);
      line_to(120, 80);
      line_to(20, 80);
      line_to(120, 20);
      line_to(121, 21);
      line_to(60, 100);
      line_rel(-1, -2);
    },
    [] { rectangle(30, 40, 330, 240); },
    [] { rectangle(5, 5, 7, 6); },
    [] {
      const int star[] = {100, 10, 130, 190, 10, 70, 190, 70, 70, 190};
      fill_poly(5, star);
    },
};

TEST_F(Graphics, ExclusiveOrTwiceRestoresEveryShapeInEveryStyle) {
  for (const Style& s : STYLES) {
    for (size_t k = 0; k < std::size(SHAPES); ++k) {
      // The stripes need the full viewport and the copy mode, since put_pixel counts from the
      // viewport's corner. The end of the loop puts both back for the next round.
      stripes();
      set_viewport(37, 11, 600, 470, true);
      set_line_style(s.style, s.pattern, s.thickness);
      set_fill_style(SOLID_FILL, LIGHTRED);
      set_colour(YELLOW);
      set_write_mode(XOR_PUT);
      const auto before = screen();
      SHAPES[k]();
      // Without this check, a shape that drew nothing at all would pass the restore test below.
      EXPECT_NE(differences(screen(), before), 0) << "style " << s.style << " shape " << k;
      SHAPES[k]();
      EXPECT_EQ(differences(screen(), before), 0) << "style " << s.style << " thickness " << s.thickness << " shape " << k;
      set_write_mode(COPY_PUT);
      set_viewport(0, 0, get_max_x(), get_max_y(), true);
    }
  }
}

// Exclusive-or drawn once on black must look exactly like the copy: a pixel
// that a thick or closed shape covers twice would otherwise vanish.
TEST_F(Graphics, ExclusiveOrInvertsEachPixelOfAShapeOnce) {
  for (const Style& s : STYLES) {
    for (size_t k = 0; k < std::size(SHAPES); ++k) {
      set_line_style(s.style, s.pattern, s.thickness);
      set_fill_style(SOLID_FILL, LIGHTRED);
      set_colour(YELLOW);
      clear_device();
      set_write_mode(COPY_PUT);
      SHAPES[k]();
      const auto copied = screen();
      clear_device();
      set_write_mode(XOR_PUT);
      // The polygon adds a second risk: where its yellow outline lies over the red fill, drawing
      // both would leave a mix of the two colours.
      SHAPES[k]();
      set_write_mode(COPY_PUT);
      EXPECT_EQ(differences(screen(), copied), 0) << "style " << s.style << " thickness " << s.thickness << " shape " << k;
    }
  }
}

TEST_F(Graphics, LineStylesFollowTheirPatterns) {
  const struct {
    int style;
    unsigned bits;
  } cases[] = {{SOLID_LINE, 0xFFFF}, {DOTTED_LINE, 0xCCCC}, {DASHED_LINE, 0xF8F8}, {USERBIT_LINE, 0x8001}};
  for (const auto& c : cases) {
    clear_device();
    set_line_style(c.style, 0x8001, NORM_WIDTH);
    line(0, 0, 31, 0);
    // The highest bit belongs to the leftmost pixel and the pattern repeats after 16. For 0xCCCC,
    // which starts with bits 1100, pixels 0 and 1 are lit and 2 and 3 dark. The 0x8001 passed to
    // each style must matter to USERBIT_LINE alone.
    for (int x = 0; x < 32; ++x)
      EXPECT_EQ(get_pixel(x, 0) != 0, ((c.bits >> (15 - x % 16)) & 1) != 0) << "style " << c.style << " x " << x;
  }
}

// A curve is drawn as many short line_to steps; dotted must stay dotted.
TEST_F(Graphics, PatternRunsOnAlongAPolyline) {
  set_line_style(DOTTED_LINE, 0, NORM_WIDTH);
  line(0, 10, 40, 10);
  move_to(0, 20);
  // Each step is two pixels long and shares its end point with the next. If the pattern began
  // again at each step, its first two lit bits would cover nearly the whole line and it would come
  // out solid.
  for (int x = 2; x <= 40; x += 2) line_to(x, 20);
  for (int x = 0; x <= 40; ++x) EXPECT_EQ(get_pixel(x, 20), get_pixel(x, 10)) << x;
}

TEST_F(Graphics, ThickLinesAreThreePixelsAcrossTheirDirection) {
  set_line_style(SOLID_LINE, 0, THICK_WIDTH);
  line(10, 50, 100, 50);
  line(200, 10, 200, 100);
  EXPECT_EQ(get_pixel(50, 49), WHITE);
  EXPECT_EQ(get_pixel(50, 51), WHITE);
  EXPECT_EQ(get_pixel(50, 52), BLACK);
  EXPECT_EQ(get_pixel(199, 50), WHITE);
  EXPECT_EQ(get_pixel(201, 50), WHITE);
  EXPECT_EQ(get_pixel(202, 50), BLACK);
}

TEST_F(Graphics, ViewportOffsetsAndClips) {
  set_viewport(100, 100, 199, 199, true);
  line(-50, 50, 300, 50);
  set_viewport(0, 0, get_max_x(), get_max_y(), true);
  EXPECT_EQ(get_pixel(99, 150), BLACK);
  EXPECT_EQ(get_pixel(100, 150), WHITE);
  EXPECT_EQ(get_pixel(199, 150), WHITE);
  EXPECT_EQ(get_pixel(200, 150), BLACK);
  // Both ends lie outside, at -50 and 300, so exactly the viewport's columns 100 to 199 remain.
  EXPECT_EQ(count_colour(WHITE), 100);

  clear_device();
  set_viewport(100, 100, 199, 199, false);
  line(-50, 50, 300, 50);
  put_pixel(-100, -100, RED);
  set_viewport(0, 0, get_max_x(), get_max_y(), true);
  EXPECT_EQ(get_pixel(50, 150), WHITE);
  EXPECT_EQ(get_pixel(400, 150), WHITE);
  // Unclipped, the line runs from 100 - 50 = 50 to 100 + 300 = 400, both ends included, which
  // makes 351 pixels.
  EXPECT_EQ(count_colour(WHITE), 351);
  EXPECT_EQ(get_pixel(0, 0), RED);
}

TEST_F(Graphics, DrawingOffTheScreenIsClippedToIt) {
  set_viewport(0, 0, get_max_x(), get_max_y(), false);
  line(-30000, 5, 30000, 5);
  rectangle(-10, -10, 700, 600);
  const int star[] = {-1000, -1000, 2000, 300, -500, 900};
  set_fill_style(SOLID_FILL, GREEN);
  fill_poly(3, star);
  EXPECT_EQ(get_pixel(-1, 0), 0);
  EXPECT_EQ(get_pixel(640, 0), 0);
  EXPECT_GT(count_colour(GREEN), 1000);
}

TEST_F(Graphics, BarsAndClearingUseFillAndBackgroundColoursAndIgnoreExclusiveOr) {
  set_viewport(10, 20, 109, 119, true);
  set_fill_style(SOLID_FILL, BLUE);
  set_write_mode(XOR_PUT);
  bar(-5, -5, 9, 9);   // clipped to the viewport
  set_write_mode(COPY_PUT);
  set_viewport(0, 0, get_max_x(), get_max_y(), true);
  EXPECT_EQ(get_pixel(10, 20), BLUE);
  EXPECT_EQ(get_pixel(19, 29), BLUE);
  EXPECT_EQ(get_pixel(9, 20), BLACK);
  EXPECT_EQ(count_colour(BLUE), 100);

  set_bk_colour(LIGHTGRAY);
  set_viewport(200, 200, 209, 204, true);
  move_to(3, 3);
  clear_viewport();
  EXPECT_EQ(get_x(), 0);
  set_viewport(0, 0, get_max_x(), get_max_y(), true);
  // Only the viewport of 10 by 5 pixels has the new colour: setting the background does not
  // repaint the screen by itself.
  EXPECT_EQ(count_colour(LIGHTGRAY), 50);
  clear_device();
  EXPECT_EQ(count_colour(LIGHTGRAY), 640 * (get_max_y() + 1));
}

TEST_F(Graphics, FilledPolygonIsFilledAndOutlined) {
  set_colour(BLUE);
  set_fill_style(SOLID_FILL, WHITE);
  set_line_style(SOLID_LINE, 0, NORM_WIDTH);
  const int box[] = {10, 10, 60, 10, 60, 40, 10, 40};
  fill_poly(4, box);
  EXPECT_EQ(get_pixel(10, 10), BLUE);
  EXPECT_EQ(get_pixel(60, 40), BLUE);
  EXPECT_EQ(get_pixel(35, 40), BLUE);
  EXPECT_EQ(get_pixel(35, 25), WHITE);
  EXPECT_EQ(get_pixel(61, 25), BLACK);
  // The outline takes columns 10 and 60 and rows 10 and 40, which leaves 49 columns and 29 rows
  // for the fill.
  EXPECT_EQ(count_colour(WHITE), 49 * 29);
}

TEST_F(Graphics, OpenResetsStateAndSizesFollowTheMode) {
  set_colour(RED);
  set_viewport(5, 5, 10, 10, false);
  set_write_mode(XOR_PUT);
  ASSERT_EQ(graphics_open(), GR_OK);
  EXPECT_EQ(get_colour(), WHITE);
  EXPECT_EQ(get_bk_colour(), BLACK);
  EXPECT_EQ(get_write_mode(), COPY_PUT);
  const Viewport v = get_viewport();
  EXPECT_EQ(v.right, get_max_x());
  EXPECT_TRUE(v.clip);
  EXPECT_EQ(get_max_x(), 639);
  EXPECT_EQ(get_max_y(), 479);
  EXPECT_STREQ(graphics_error_text(GR_OK), "No error");
  // The variable is read when the screen is opened. Removing it afterwards leaves the mode alone
  // until the next open, which goes back to 480 rows.
  setenv("TELVAN_DISPLAY", "ega", 1);
  ASSERT_EQ(graphics_open(), GR_OK);
  unsetenv("TELVAN_DISPLAY");
  EXPECT_EQ(get_max_y(), 349);
  bar(0, 0, 639, 479);   // clipped to the smaller screen
  EXPECT_EQ(count_colour(WHITE), 640 * 350);
  ASSERT_EQ(graphics_open(), GR_OK);
  EXPECT_EQ(get_max_y(), 479);
  EXPECT_NE(std::strlen(graphics_error_text(GR_NOT_DETECTED)), 0u);
}

}  // namespace
