// Text in the built-in 8x8 font: transparent background, current colour,
// top-left corner at the point, clipped pixel by pixel.
#include <algorithm>
#include <cstring>

#include "platform/display_internal.h"
#include "platform/graphics_internal.h"

using namespace gfx;

namespace {

constexpr int CELL = 8;

void draw_text(int x, int y, const char* text) {
  end_chain();
  int clip_left = 0, clip_top = 0, clip_right = SCREEN_WIDTH - 1, clip_bottom = frame_height - 1;
  if (state.view.clip) {
    clip_left = std::max(clip_left, state.view.left);
    clip_top = std::max(clip_top, state.view.top);
    clip_right = std::min(clip_right, state.view.right);
    clip_bottom = std::min(clip_bottom, state.view.bottom);
  }
  const auto colour = static_cast<uint8_t>(state.colour);
  int left = x + state.view.left;
  const int top = y + state.view.top;
  for (const char* c = text; *c; ++c, left += CELL) {
    if (left > clip_right) break;
    if (left + CELL - 1 < clip_left) continue;
    const uint8_t* glyph = font_glyph(static_cast<unsigned char>(*c));
    for (int row = 0; row < CELL; ++row) {
      const int py = top + row;
      if (py < clip_top || py > clip_bottom || glyph[row] == 0) continue;
      for (int col = 0; col < CELL; ++col) {
        const int px = left + col;
        if (px < clip_left || px > clip_right) continue;
        if (glyph[row] & (0x80 >> col)) frame[py * SCREEN_WIDTH + px] = colour;
      }
    }
  }
  ++draw_generation;
}

}  // namespace

void out_text_xy(int x, int y, const char* text) {
  if (text) draw_text(x, y, text);
}

void out_text(const char* text) {
  if (!text) return;
  draw_text(state.pen_x, state.pen_y, text);
  state.pen_x += text_width(text);
}

int text_width(const char* text) { return text ? CELL * static_cast<int>(std::strlen(text)) : 0; }
int text_height(const char*) { return CELL; }
