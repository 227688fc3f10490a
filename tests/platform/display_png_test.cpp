// Screen pictures: the PNG writer, read back with libpng.
#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace {

// Draws on the 640x480 framebuffer or writes to the text screen, saves what is shown through
// display_save_png, and decodes the file again with libpng, so the checks compare real pixels and
// not the writer's own bytes. The decoded pixels are plain RGB triplets that rgb_at packs into one
// number. Which screen is pictured depends on whether graphics is open at the moment of saving.
struct Rgb {
  int width = 0, height = 0;
  std::vector<uint8_t> pixels;   // 3 bytes a pixel
};

bool read_png(const std::string& path, Rgb* out) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
  // The format must be set before PNG_IMAGE_SIZE is used, since the size is worked out from it.
  image.format = PNG_FORMAT_RGB;
  out->width = static_cast<int>(image.width);
  out->height = static_cast<int>(image.height);
  out->pixels.resize(PNG_IMAGE_SIZE(image));
  // A row stride of 0 means rows without padding, which the index in rgb_at relies on.
  return png_image_finish_read(&image, nullptr, out->pixels.data(), 0, nullptr) != 0;
}

uint32_t rgb_at(const Rgb& image, int x, int y) {
  // With a width of 640, pixel (2, 1) starts at byte (640 + 2) * 3 = 1926.
  const uint8_t* p = &image.pixels[(static_cast<size_t>(y) * image.width + x) * 3];
  return (p[0] << 16) | (p[1] << 8) | p[2];
}

TEST(Png, FramebufferIsWrittenWithTheEgaColours) {
  ASSERT_EQ(graphics_open(), GR_OK);
  for (int c = 0; c < 16; ++c) put_pixel(c, 0, c);
  set_fill_style(SOLID_FILL, LIGHTMAGENTA);
  bar(100, 100, 199, 149);
  const std::string path = std::string(testing::TempDir()) + "/screen_test.png";
  ASSERT_TRUE(display_save_png(path.c_str()));
  Rgb image;
  ASSERT_TRUE(read_png(path, &image));
  EXPECT_EQ(image.width, 640);
  EXPECT_EQ(image.height, 480);
  const uint32_t ega[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
                            0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};
  for (int c = 0; c < 16; ++c) EXPECT_EQ(rgb_at(image, c, 0), ega[c]) << c;
  EXPECT_EQ(rgb_at(image, 150, 120), 0xFF55FFu);
  // The bar includes its bottom row 149, so row 150 is the first one still black.
  EXPECT_EQ(rgb_at(image, 150, 150), 0x000000u);
  std::remove(path.c_str());
  graphics_close();
}

TEST(Png, UnwritablePlaceFailsAndLeavesNothing) {
  ASSERT_EQ(graphics_open(), GR_OK);
  EXPECT_FALSE(display_save_png("/nonexistent-folder/x.png"));
  EXPECT_FALSE(display_save_png(""));
  graphics_close();
}

TEST(Png, TheTextScreenIsPicturedWhileGraphicsIsClosed) {
  ASSERT_EQ(graphics_open(), GR_OK);
  graphics_close();
  console_write("C:\\> TVSETUP\r\nHello\n");
  const std::string path = std::string(testing::TempDir()) + "/teletype_test.png";
  ASSERT_TRUE(display_save_png(path.c_str()));
  Rgb image;
  ASSERT_TRUE(read_png(path, &image));
  EXPECT_EQ(image.width, 640);
  EXPECT_EQ(image.height, 400);
  // Text rows are 16 pixels high, 25 of them making 400. Both lines end in a line feed, so the
  // cursor waits on the third row, pixel rows 32 to 47.
  int lit_first_row = 0, lit_third_row = 0;
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 640; ++x) lit_first_row += rgb_at(image, x, y) != 0;
  for (int y = 32; y < 48; ++y)
    for (int x = 0; x < 640; ++x) lit_third_row += rgb_at(image, x, y) != 0;
  EXPECT_GT(lit_first_row, 50);
  EXPECT_EQ(lit_third_row, 16);   // only the cursor
  std::remove(path.c_str());
}

}  // namespace
