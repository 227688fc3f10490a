// Goldens: the comparison, and the pictures it leaves for a person to look
// at when a screen has changed.
#include <png.h>

#include <filesystem>

#include "tests/e2e/workspace_support.h"

namespace workspace_e2e {

namespace fs = std::filesystem;

// Paints one RGB pixel for each palette index, red where the two pictures disagree. Width times
// height must cover the indices compared, since they alone size the buffer.
bool write_difference_png(const std::string& path, const std::vector<uint8_t>& expected,
                          const std::vector<uint8_t>& actual, int width, int height) {
  std::vector<uint8_t> rgb(static_cast<size_t>(width) * height * 3);
  // Stops at the shorter picture; pixels past it keep the zero fill and come out black.
  for (size_t i = 0; i < expected.size() && i < actual.size(); ++i) {
    uint8_t* p = &rgb[i * 3];
    if (expected[i] != actual[i]) {
      p[0] = 255, p[1] = 0, p[2] = 0;
    } else {
      // Matching pixels lose their colours: index 0 stays black and any other index turns the same
      // dim grey, so the red stands out.
      const uint8_t grey = expected[i] == 0 ? 0 : 60;
      p[0] = p[1] = p[2] = grey;
    }
  }
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(width);
  image.height = static_cast<png_uint_32>(height);
  image.format = PNG_FORMAT_RGB;
  // A row stride of 0 lets libpng work it out from the width and format, for rows packed without
  // padding.
  return png_image_write_to_file(&image, path.c_str(), 0, rgb.data(), 0, nullptr) != 0;
}

// ASSERT and FAIL leave only this function, so a caller with several goldens still goes on to the
// next one.
void expect_golden(const E2eResult& r, const std::string& name) {
  const fs::path goldens = fs::path(source_dir()) / "tests" / "goldens";
  const fs::path golden = goldens / name;
  const fs::path shown = fs::path(r.out_dir) / name;
  const std::string stem = fs::path(name).stem().string();
  const fs::path actual_copy = goldens / (stem + "-actual.png");
  const fs::path diff_copy = goldens / (stem + "-diff.png");
  std::error_code ignored;
  // Pictures from an earlier run go first, so a passing comparison leaves none behind.
  fs::remove(actual_copy, ignored);
  fs::remove(diff_copy, ignored);
  ASSERT_TRUE(fs::exists(shown)) << name << " was not written\n" << r.output;
  const char* update = std::getenv("TELVAN_UPDATE_GOLDENS");
  if (update && std::string(update) == "1") {
    // The golden is replaced before the failure is reported, so an update run doesn't count as a
    // pass.
    fs::copy_file(shown, golden, fs::copy_options::overwrite_existing);
    FAIL() << "golden " << golden << " replaced by the new screen: look at it, then run without "
           << "TELVAN_UPDATE_GOLDENS to compare";
  }
  int gw = 0, gh = 0, sw = 0, sh = 0;
  const auto expected = read_png_indices(golden.string(), gw, gh);
  const auto actual = read_png_indices(shown.string(), sw, sh);
  ASSERT_FALSE(expected.empty()) << "no golden " << golden << "; make it with TELVAN_UPDATE_GOLDENS=1";
  ASSERT_FALSE(actual.empty()) << shown << " cannot be read";
  // Sizes must agree first, because the loop below uses one index and one width for both pictures.
  if (gw != sw || gh != sh) {
    fs::copy_file(shown, actual_copy, fs::copy_options::overwrite_existing);
    FAIL() << name << " is " << sw << "x" << sh << ", the golden " << gw << "x" << gh
           << "; the screen drawn is " << actual_copy;
  }
  size_t differ = 0;
  int first_x = -1, first_y = -1;
  // The post-increment counts each difference but lets only the first set the position. At width
  // 640, index 1285 gives 5,2.
  for (size_t i = 0; i < actual.size(); ++i)
    if (actual[i] != expected[i] && differ++ == 0) {
      first_x = static_cast<int>(i % sw);
      first_y = static_cast<int>(i / sw);
    }
  if (differ == 0) return;
  fs::copy_file(shown, actual_copy, fs::copy_options::overwrite_existing);
  write_difference_png(diff_copy.string(), expected, actual, sw, sh);
  ADD_FAILURE() << name << ": " << differ << " pixels differ, the first at " << first_x << ","
                << first_y << "; the screen drawn is " << actual_copy << ", the difference "
                << diff_copy;
}

}  // namespace workspace_e2e
