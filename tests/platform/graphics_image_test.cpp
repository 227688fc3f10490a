// Image blocks: sizes (and the 64 KiB limit), copy and exclusive-or round trips.
#include <gtest/gtest.h>

#include <vector>

#include "platform/platform.h"

namespace {

// Paints the whole screen with a colour computed from x and y before each fixture test, so
// expected pixels can be worked out from position alone. The fixture tests size a buffer with
// image_size, fill it through get_image and draw it elsewhere with put_image, using the same
// corners for sizing and capture. The size checks are pure arithmetic and run without opening
// graphics.
class Images : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(graphics_open(), GR_OK);
    for (int y = 0; y <= get_max_y(); ++y)
      for (int x = 0; x < 640; ++x) put_pixel(x, y, (x * 7 + y * 3) % 16);
  }
  void TearDown() override { graphics_close(); }
};

TEST(ImageSize, CountsHalfBytesAndRefusesBlocksOf64KiB) {
  EXPECT_EQ(image_size(0, 0, 9, 9), 4 + 5 * 10);
  EXPECT_EQ(image_size(9, 9, 0, 0), 4 + 5 * 10);
  // Eleven pixels at two per byte round up to 6 bytes for the single row.
  EXPECT_EQ(image_size(0, 0, 10, 0), 4 + 6);
  EXPECT_EQ(image_size(0, 0, 511, 254), 4 + 256 * 255);        // 65 284 bytes: fits
  EXPECT_EQ(image_size(0, 0, 511, 255), IMAGE_TOO_LARGE);      // 65 540 bytes
  EXPECT_EQ(image_size(0, 0, 639, 479), IMAGE_TOO_LARGE);
  // 50001 * 100001 bytes exceed 32 bits, so a product that wrapped could pass for a small block.
  EXPECT_EQ(image_size(0, 0, 100000, 100000), IMAGE_TOO_LARGE);
}

TEST_F(Images, CopyRoundTripOfAnOddWidthBlock) {
  const int w = 37, h = 23;
  std::vector<uint8_t> block(static_cast<size_t>(image_size(100, 50, 100 + w - 1, 50 + h - 1)));
  get_image(100, 50, 100 + w - 1, 50 + h - 1, block.data());
  std::vector<int> original;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) original.push_back(get_pixel(100 + x, 50 + y));
  set_viewport(300, 200, 639, 479, true);
  // Coordinates count from the viewport's corner: 300 + 10 and 200 + 20 give screen position (310,
  // 220).
  put_image(10, 20, block.data(), COPY_PUT);
  set_viewport(0, 0, get_max_x(), get_max_y(), true);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) ASSERT_EQ(get_pixel(310 + x, 220 + y), original[y * w + x]) << x << "," << y;
  EXPECT_EQ(get_pixel(309, 220), (309 * 7 + 220 * 3) % 16);   // nothing beside it
}

TEST_F(Images, ExclusiveOrPutTwiceRestores) {
  std::vector<uint8_t> block(static_cast<size_t>(image_size(0, 0, 60, 40)));
  get_image(0, 0, 60, 40, block.data());
  const std::vector<uint8_t> before(framebuffer(), framebuffer() + 640 * 480);
  put_image(200, 100, block.data(), XOR_PUT);
  EXPECT_NE(std::vector<uint8_t>(framebuffer(), framebuffer() + 640 * 480), before);
  // Applying the same bits twice cancels them, since a ^ b ^ b is a.
  put_image(200, 100, block.data(), XOR_PUT);
  EXPECT_EQ(std::vector<uint8_t>(framebuffer(), framebuffer() + 640 * 480), before);
}

TEST_F(Images, BlockOverTheEdgeReadsBlackAndPutsOnlyWhatFits) {
  std::vector<uint8_t> block(static_cast<size_t>(image_size(630, 470, 649, 489)));
  get_image(630, 470, 649, 489, block.data());
  clear_device();
  put_image(0, 0, block.data(), COPY_PUT);
  EXPECT_EQ(get_pixel(0, 0), (630 * 7 + 470 * 3) % 16);
  EXPECT_EQ(get_pixel(15, 15), BLACK);   // came from beyond the screen
  put_image(635, 475, block.data(), COPY_PUT);   // clipped, no write past the frame
  // Block pixel (4, 4), captured from (634, 474), lands here; its colour 5860 % 16 = 4 can't be
  // mistaken for the cleared black.
  EXPECT_EQ(get_pixel(639, 479), (634 * 7 + 474 * 3) % 16);
}

}  // namespace
