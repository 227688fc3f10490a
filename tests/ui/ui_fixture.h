// The headless screen open, the layout computed, a temporary folder as
// drive C: (the home of the screen-save files) and a fresh input script.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/app.h"
#include "ui/ui.h"

class UiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/telvan_ui_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder = pattern;
    dos_set_drive_map(("C=" + folder).c_str());
    copy_string("C:", ws.home_dir);
    heap_set_free_bytes(60000);
    // Scripted input and its virtual clock: pauses cost no time. A test
    // that waits for input scripts every key it needs.
    script_load_text("");
    ASSERT_EQ(graphics_open(), GR_OK);
    compute_layout();
    start_mouse();
  }
  void TearDown() override { std::filesystem::remove_all(folder); }

  static std::vector<uint8_t> screen() {
    const uint8_t* fb = framebuffer();
    return std::vector<uint8_t>(fb, fb + 640 * (get_max_y() + 1));
  }
  static int pixel(int x, int y) { return framebuffer()[y * 640 + x]; }
  void write(const std::string& name, const std::string& bytes) const {
    std::ofstream out(folder + "/" + name, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  // Draws something in every colour so that a restore has to be exact.
  static void paint_pattern() {
    for (int y = 0; y <= get_max_y(); y += 3)
      for (int x = 0; x < 640; x += 1) put_pixel(x, y, (x / 7 + y / 5) % 16);
  }

  std::string folder;
};

#include <png.h>

#include <cstring>

// A screen PNG written by the script's png command, back as colour indices
// of the standard EGA palette.
inline std::vector<uint8_t> png_indices(const std::string& path) {
  static const uint8_t ega[16][3] = {
      {0, 0, 0}, {0, 0, 0xAA}, {0, 0xAA, 0}, {0, 0xAA, 0xAA}, {0xAA, 0, 0}, {0xAA, 0, 0xAA},
      {0xAA, 0x55, 0}, {0xAA, 0xAA, 0xAA}, {0x55, 0x55, 0x55}, {0x55, 0x55, 0xFF},
      {0x55, 0xFF, 0x55}, {0x55, 0xFF, 0xFF}, {0xFF, 0x55, 0x55}, {0xFF, 0x55, 0xFF},
      {0xFF, 0xFF, 0x55}, {0xFF, 0xFF, 0xFF}};
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return {};
  image.format = PNG_FORMAT_RGB;
  std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) return {};
  std::vector<uint8_t> out(rgb.size() / 3);
  for (size_t i = 0; i < out.size(); ++i) {
    int best = 0, best_d = 1 << 30;
    for (int c = 0; c < 16; ++c) {
      const int dr = rgb[3 * i] - ega[c][0], dg = rgb[3 * i + 1] - ega[c][1], db = rgb[3 * i + 2] - ega[c][2];
      if (dr * dr + dg * dg + db * db < best_d) best_d = dr * dr + dg * dg + db * db, best = c;
    }
    out[i] = static_cast<uint8_t>(best);
  }
  return out;
}
