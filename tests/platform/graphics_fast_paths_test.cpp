// The run-writing fast paths against the generic pixel-set path: on random
// rectangles, lines, polylines and texts, in every write mode, thin and
// thick, solid and patterned, clipped by a viewport or by the screen edge,
// both leave the very same screen and both tell the presentation that they
// drew (or not).
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "platform/display_internal.h"
#include "platform/graphics_internal.h"
#include "platform/platform.h"

namespace {

std::vector<uint8_t> screen() {
  const uint8_t* fb = framebuffer();
  return {fb, fb + 640 * (get_max_y() + 1)};
}

// A background where every pixel differs from its neighbours, so that a
// pixel written twice in exclusive-or or once too few shows.
const std::vector<uint8_t>& busy_background() {
  static const std::vector<uint8_t> pixels = [] {
    std::vector<uint8_t> p(640 * 480);
    for (int y = 0; y < 480; ++y)
      for (int x = 0; x < 640; ++x) p[y * 640 + x] = static_cast<uint8_t>((x * 7 + y * 3 + x / 5) % 16);
    return p;
  }();
  return pixels;
}

struct Dice {
  std::mt19937 engine;
  int uniform(int low, int high) { return std::uniform_int_distribution<int>(low, high)(engine); }
  // Mostly on and around the screen, now and then small or far off it.
  int coordinate(int extent) {
    switch (uniform(0, 9)) {
      case 0: return uniform(-40000, 40000);
      case 1: return uniform(-3, 3);
      default: return uniform(-30, extent + 30);
    }
  }
};

using DrawingState = std::function<void()>;
using Shape = std::function<void(Dice&)>;

struct Drawing {
  std::vector<uint8_t> pixels;
  bool drew;
};

// Draws one shape (the dice replayed from the seed) on the busy background
// in the given state, with or without the fast paths.
Drawing draw_with(bool fast, const DrawingState& setup, const Shape& shape, uint32_t seed) {
  std::memcpy(gfx::frame, busy_background().data(), busy_background().size());
  setup();
  gfx::fast_paths = fast;
  Dice dice{std::mt19937(seed)};
  const uint32_t generation = gfx::draw_generation;
  shape(dice);
  Drawing d{screen(), gfx::draw_generation != generation};
  gfx::fast_paths = true;
  set_write_mode(COPY_PUT);
  set_viewport(0, 0, get_max_x(), get_max_y(), true);
  return d;
}

int first_difference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i] != b[i]) return static_cast<int>(i);
  return -1;
}

class FastPaths : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(graphics_open(), GR_OK); }
  void TearDown() override {
    gfx::fast_paths = true;
    graphics_close();
  }

  Dice dice{std::mt19937(20240611)};
  int uniform(int low, int high) { return dice.uniform(low, high); }

  // A random drawing state: viewport (clipping or not), write mode, colours,
  // line style and fill.
  std::function<void()> random_state(std::string& described) {
    const int left = uniform(0, 300), top = uniform(0, 200);
    const int right = uniform(left, 639), bottom = uniform(top, get_max_y());
    const bool clip = uniform(0, 3) != 0;
    const int mode = uniform(0, 1) ? XOR_PUT : COPY_PUT;
    const int colour = uniform(0, 15), fill = uniform(0, 15), background = uniform(0, 15);
    static const int styles[] = {SOLID_LINE, SOLID_LINE, SOLID_LINE, DOTTED_LINE, USERBIT_LINE};
    const int style = styles[uniform(0, 4)];
    const unsigned pattern = uniform(0, 1) ? 0xFFFFu : 0xA5C3u;
    const int thickness = uniform(0, 1) ? THICK_WIDTH : NORM_WIDTH;
    const int fill_pattern = uniform(0, 4) ? SOLID_FILL : EMPTY_FILL;
    described = "viewport " + std::to_string(left) + "," + std::to_string(top) + "," +
                std::to_string(right) + "," + std::to_string(bottom) + (clip ? " clip" : " noclip") +
                (mode == XOR_PUT ? " xor" : " copy") + " style " + std::to_string(style) +
                " pattern " + std::to_string(pattern) + " thickness " + std::to_string(thickness);
    return [=] {
      set_viewport(left, top, right, bottom, clip);
      set_write_mode(mode);
      set_colour(colour);
      set_bk_colour(background);
      set_line_style(style, pattern, thickness);
      set_fill_style(fill_pattern, fill);
    };
  }

  void expect_same(const char* what, const Shape& shape) {
    for (int trial = 0; trial < 400; ++trial) {
      std::string state;
      const DrawingState setup = random_state(state);
      const uint32_t seed = dice.engine();
      const Drawing generic = draw_with(false, setup, shape, seed);
      const Drawing fast = draw_with(true, setup, shape, seed);
      const int at = first_difference(generic.pixels, fast.pixels);
      ASSERT_EQ(at, -1) << what << " trial " << trial << ", " << state << ": first difference at x "
                        << at % 640 << " y " << at / 640;
      ASSERT_EQ(generic.drew, fast.drew) << what << " trial " << trial << ", " << state;
    }
  }
};

TEST_F(FastPaths, RectanglesAndPolygonsFilledAndOutlinedMatchTheGenericPath) {
  expect_same("fill_poly", [](Dice& r) {
    const int a = r.coordinate(640), b = r.coordinate(480);
    // Thin boxes too, where the outline's sides overlap.
    const int c = r.uniform(0, 2) ? r.coordinate(640) : a + r.uniform(-3, 3);
    const int d = r.uniform(0, 2) ? r.coordinate(480) : b + r.uniform(-3, 3);
    // Round either way, starting along a row or along a column.
    const int along_row[8] = {a, b, c, b, c, d, a, d};
    const int along_column[8] = {a, b, a, d, c, d, c, b};
    fill_poly(4, r.uniform(0, 1) ? along_row : along_column);
  });
  expect_same("polygon", [](Dice& r) {
    int xy[12];
    const int n = r.uniform(2, 6);
    for (int i = 0; i < n; ++i) {
      xy[2 * i] = r.coordinate(640);
      xy[2 * i + 1] = r.coordinate(480);
    }
    fill_poly(n, xy);
  });
  expect_same("rectangle", [](Dice& r) {
    const int a = r.coordinate(640), b = r.coordinate(480);
    rectangle(a, b, r.uniform(0, 1) ? r.coordinate(640) : a + r.uniform(-3, 3),
              r.uniform(0, 1) ? r.coordinate(480) : b + r.uniform(-3, 3));
  });
}

TEST_F(FastPaths, LinesAndPolylinesAlongRowsAndColumnsMatchTheGenericPath) {
  expect_same("line", [](Dice& r) {
    const int x = r.coordinate(640), y = r.coordinate(480);
    switch (r.uniform(0, 3)) {
      case 0: line(x, y, r.coordinate(640), y); break;
      case 1: line(x, y, x, r.coordinate(480)); break;
      case 2: line(x, y, x, y); break;
      default: line(x, y, r.coordinate(640), r.coordinate(480)); break;
    }
  });
  expect_same("polyline", [](Dice& r) {
    int x = r.coordinate(640), y = r.coordinate(480);
    move_to(x, y);
    for (int k = r.uniform(1, 8); k > 0; --k) {
      // Mostly steps along a row or a column, turning back on themselves
      // now and then, some slanted.
      switch (r.uniform(0, 4)) {
        case 0: case 1: x = r.uniform(0, 3) ? r.coordinate(640) : x + r.uniform(-2, 2); break;
        case 2: case 3: y = r.uniform(0, 3) ? r.coordinate(480) : y + r.uniform(-2, 2); break;
        default: x = r.coordinate(640); y = r.coordinate(480); break;
      }
      line_to(x, y);
    }
  });
  // A curve given at once: mostly inside the screen, now and then leaving
  // it or the viewport (the parts after that go the way line_to goes).
  expect_same("lines_to", [](Dice& r) {
    move_to(r.coordinate(640), r.coordinate(480));
    if (r.uniform(0, 3) == 0) line_to(r.coordinate(640), r.coordinate(480));
    int xy[2 * 40];
    const int n = r.uniform(0, 40);
    for (int k = 0; k < n; ++k) {
      xy[2 * k] = r.uniform(0, 20) == 0 ? r.coordinate(640) : r.uniform(0, 639);
      xy[2 * k + 1] = r.uniform(0, 20) == 0 ? r.coordinate(480) : r.uniform(0, 479);
    }
    lines_to(n, xy);
    if (r.uniform(0, 1) == 0) line_to(r.coordinate(640), r.coordinate(480));
  });
}

// Slanted lines go straight into the frame in copy mode: every direction
// and length in a box, and lines to the screen's corners, each drawn as
// the second part of a polyline (so its pattern starts at an odd phase)
// and as a line alone.
TEST_F(FastPaths, SlantedCopyLinesOfEveryDirectionMatchTheGenericPath) {
  struct End { int x, y; };
  std::vector<End> ends;
  for (int dy = -21; dy <= 21; ++dy)
    for (int dx = -21; dx <= 21; ++dx) ends.push_back({320 + dx, 240 + dy});
  for (const End corner : {End{0, 0}, End{639, 0}, End{0, 479}, End{639, 479}, End{639, 241}, End{1, 479}})
    ends.push_back(corner);
  for (const unsigned pattern : {0xA5C3u, 0xFFFFu, 0x0180u}) {
    const DrawingState setup = [pattern] {
      set_write_mode(COPY_PUT);
      set_colour(LIGHTRED);
      set_line_style(pattern == 0xFFFFu ? DOTTED_LINE : USERBIT_LINE, pattern, NORM_WIDTH);
    };
    for (const End e : ends) {
      const Shape shape = [e](Dice&) {
        move_to(317, 239);
        line_to(320, 240);
        line_to(e.x, e.y);
        line(e.x, e.y, 320, 240);
        const int back[] = {e.x, e.y, 317, 239};
        lines_to(2, back);
      };
      const Drawing generic = draw_with(false, setup, shape, 1);
      const Drawing fast = draw_with(true, setup, shape, 1);
      const int at = first_difference(generic.pixels, fast.pixels);
      ASSERT_EQ(at, -1) << "to " << e.x << "," << e.y << " pattern " << pattern
                        << ": first difference at x " << at % 640 << " y " << at / 640;
      ASSERT_EQ(generic.drew, fast.drew);
    }
  }
}

TEST_F(FastPaths, TextMatchesTheGenericPath) {
  expect_same("text", [](Dice& r) {
    char text[24];
    const int length = r.uniform(0, 22);
    for (int i = 0; i < length; ++i) text[i] = static_cast<char>(r.uniform(1, 255));
    text[length] = '\0';
    out_text_xy(r.uniform(-200, 660), r.uniform(-12, 490), text);
  });
}

}  // namespace
