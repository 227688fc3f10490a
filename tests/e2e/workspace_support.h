// The workspace end to end: two real JCAMP-DX files under DOS names in the
// test home, opened through the file browser, and whole-screen goldens.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "tests/e2e/e2e_support.h"

namespace workspace_e2e {

// The project's folders from the environment CTest sets, or else as seen
// from the build folder the tests run in.
inline std::string source_dir() {
  const char* dir = std::getenv("TELVAN_SOURCE_DIR");
  return dir ? dir : (std::filesystem::current_path() / "..").string();
}

inline std::string shared_data() {
  const char* dir = std::getenv("TELVAN_SHARED_DATA");
  return dir ? dir : source_dir() + "/../shared/data";
}

// The browser lists the drive first, then BRUKER1.DX and PE1800.DX: Down
// and Enter open the first spectrum, Down twice and Enter the second.
constexpr const char* OPEN_FIRST = "key Down\nkey Enter\n";
constexpr const char* OPEN_SECOND = "key Esc\nkey Down\nkey Down\nkey Enter\n";

// Options with the two spectra in the home, or false when the shared data
// is not there.
inline bool two_spectra(E2eOptions& options) {
  const std::string data = shared_data();
  const std::string first = data + "/jcamp/official/BRUKER1.JCM";
  const std::string second = data + "/jcamp/official/PE1800.DX";
  if (data.empty() || !host_file_exists(first) || !host_file_exists(second)) return false;
  options.files.push_back({"BRUKER1.DX", read_host_file(first)});
  options.files.push_back({"PE1800.DX", read_host_file(second)});
  return true;
}

struct Screen {
  std::vector<uint8_t> px;
  int width = 0;
  int height = 0;
  // The colour at a point; -1 outside the picture (or for a picture that
  // could not be read, which load_screen has already reported).
  int at(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return -1;
    return px[static_cast<size_t>(y) * width + x];
  }
  int count(int colour, int x0, int y0, int x1, int y1) const {
    int n = 0;
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x) n += at(x, y) == colour;
    return n;
  }
  bool same_rows(const Screen& other, int y0, int y1) const {
    if (width != other.width || y1 >= height || y1 >= other.height) return false;
    for (int y = y0; y <= y1; ++y)
      for (int x = 0; x < width; ++x)
        if (at(x, y) != other.at(x, y)) return false;
    return true;
  }
};

// Whether `text` stands at (x, y) in the built-in 8x8 font: every pixel of
// its cells is `colour` where the glyph has a dot and `background` elsewhere.
// A text found a few pixels away is named in the failure.
inline ::testing::AssertionResult shows_text(const Screen& s, int x, int y, const std::string& text,
                                             int colour, int background) {
  auto first_difference = [&](int left, int top, int& at_x, int& at_y) {
    for (size_t c = 0; c < text.size(); ++c) {
      const uint8_t* rows = font_glyph_rows(static_cast<unsigned char>(text[c]));
      for (int r = 0; r < 8; ++r)
        for (int b = 0; b < 8; ++b) {
          at_x = left + 8 * static_cast<int>(c) + b;
          at_y = top + r;
          if (s.at(at_x, at_y) != ((rows[r] & (0x80 >> b)) ? colour : background)) return true;
        }
    }
    return false;
  };
  int px = 0, py = 0;
  if (!first_difference(x, y, px, py)) return ::testing::AssertionSuccess();
  ::testing::AssertionResult failure = ::testing::AssertionFailure();
  failure << "\"" << text << "\" is not at (" << x << ", " << y << "): pixel (" << px << ", " << py
          << ") is " << s.at(px, py);
  for (int dy = -8; dy <= 8; ++dy)
    for (int dx = -40; dx <= 40; ++dx) {
      int ignored_x = 0, ignored_y = 0;
      if (!first_difference(x + dx, y + dy, ignored_x, ignored_y))
        return failure << "; it stands at (" << x + dx << ", " << y + dy << ")";
    }
  return failure;
}

// The workspace's plot frame, a blue line three pixels wide round the plot
// band (0,0)-(639,319): its outer bottom row and its right edge below the
// readout box, which no curve reaches (curves stay 2 pixels inside the band).
inline bool frame_drawn(const Screen& s) {
  if (s.width != 640) return false;
  for (int x = 0; x <= 638; ++x)
    if (s.at(x, 320) != 1) return false;
  for (int y = 16; y <= 319; ++y)
    if (s.at(639, y) != 1) return false;
  return s.at(639, 320) == 7;
}

// The screen a script's "png NAME" wrote; a picture that is missing or
// cannot be read fails the test (the Screen is then empty).
inline Screen load_screen(const E2eResult& r, const std::string& name) {
  Screen s;
  s.px = read_png_indices(r.out_dir + "/" + name, s.width, s.height);
  if (s.px.empty()) {
    ADD_FAILURE() << name << " was not written or cannot be read (" << r.out_dir << ")\n" << r.output;
    s.width = s.height = 0;
  }
  return s;
}

// Writes an RGB picture of where two screens differ: differing pixels in
// bright red, the rest of the expected screen dimmed to grey.
bool write_difference_png(const std::string& path, const std::vector<uint8_t>& expected,
                          const std::vector<uint8_t>& actual, int width, int height);

// Compares a screen with its golden in tests/goldens. On a mismatch the
// screen drawn is written beside the golden as NAME-actual.png, with
// NAME-diff.png showing where they differ. With TELVAN_UPDATE_GOLDENS=1 the
// golden is replaced by the new screen and the test fails, so that every
// update is a decision (look at every changed PNG before committing it).
void expect_golden(const E2eResult& r, const std::string& name);

}  // namespace workspace_e2e
