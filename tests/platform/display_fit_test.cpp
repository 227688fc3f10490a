// Placing the 640x480 picture in a window or on a full screen of any size,
// and mapping a position there back to a picture pixel.
#include <gtest/gtest.h>

#include "platform/display_internal.h"

namespace {

TEST(PictureFit, LargestSizeThatFitsWithTheAspectKeptCentred) {
  const struct {
    int out_w, out_h;
    int x, y, w, h;
  } cases[] = {
      {640, 480, 0, 0, 640, 480},       // the picture's own size
      {1280, 960, 0, 0, 1280, 960},     // a whole multiple fills the output
      {1280, 1024, 0, 32, 1280, 960},   // a 5:4 screen: bands above and below
      {1920, 1080, 240, 0, 1440, 1080}, // a wide screen: bands left and right
      {1000, 600, 100, 0, 800, 600},    // not a whole multiple
      {800, 800, 0, 100, 800, 600},
      {641, 480, 0, 0, 640, 480},       // one spare column stays black
      {320, 240, 0, 0, 320, 240},       // smaller than the picture
      {3, 1000, 0, 499, 3, 2},          // degenerate but never empty
  };
  for (const auto& c : cases) {
    const gfx::FitArea a = gfx::fitted_picture_area(c.out_w, c.out_h, 640, 480);
    EXPECT_EQ(a.x, c.x) << c.out_w << "x" << c.out_h;
    EXPECT_EQ(a.y, c.y) << c.out_w << "x" << c.out_h;
    EXPECT_EQ(a.w, c.w) << c.out_w << "x" << c.out_h;
    EXPECT_EQ(a.h, c.h) << c.out_w << "x" << c.out_h;
  }
}

TEST(PictureFit, OutputPositionsMapToThePixelUnderThemClampedToThePicture) {
  const gfx::FitArea full{0, 32, 1280, 960};   // 1280x1024, twice the picture
  const gfx::FitArea odd{100, 0, 800, 600};    // 1000x600, 1.25 times
  const struct {
    const gfx::FitArea* area;
    double ox, oy;
    int x, y;
  } cases[] = {
      {&full, 0, 32, 0, 0},        {&full, 1279, 991, 639, 479}, {&full, 201, 133, 100, 50},
      {&full, 200, 132, 100, 50},  {&full, 5, 10, 2, 0},         // in the black band above: row 0
      {&full, 640, 1020, 320, 479},                              // below: the last row
      {&odd, 100, 0, 0, 0},        {&odd, 899, 599, 639, 479},   {&odd, 50, 300, 0, 240},
      {&odd, 101.2, 1.3, 0, 1},    {&odd, 101.3, 1.2, 1, 0},     {&odd, 950, -4, 639, 0},
  };
  for (const auto& c : cases) {
    int x = -1, y = -1;
    gfx::picture_pixel_at(*c.area, 640, 480, c.ox, c.oy, &x, &y);
    EXPECT_EQ(x, c.x) << c.ox << "," << c.oy;
    EXPECT_EQ(y, c.y) << c.ox << "," << c.oy;
  }
}

}  // namespace
