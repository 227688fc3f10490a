// Text in the built-in 8x8 font: transparent background, current colour,
// top-left corner at the point, clipped pixel by pixel.
//
// A glyph cell that lies wholly inside the clip columns is written a row at
// a time, as one masked 8-byte store; a cell cut by the clip goes pixel by
// pixel. Both leave the same pixels (the tests compare them).
#include <algorithm>
#include <cstring>

#include "platform/display_internal.h"
#include "platform/graphics_internal.h"

using namespace gfx;

namespace {

constexpr int CELL = 8;

// For each glyph row byte: 0xFF in the byte of every pixel it sets, the
// leftmost pixel (bit 7) at the lowest address.
struct RowMasks {
  uint64_t of[256];
  RowMasks() {
    for (int bits = 0; bits < 256; ++bits) {
      uint8_t bytes[CELL];
      for (int col = 0; col < CELL; ++col) bytes[col] = (bits & (0x80 >> col)) ? 0xFF : 0x00;
      std::memcpy(&of[bits], bytes, sizeof bytes);
    }
  }
};
const RowMasks ROW_MASKS;

void glyph_by_pixels(const uint8_t* glyph, int left, int top, const ClipRect& clip, uint8_t colour) {
  // The cell's columns inside the clip, as glyph row bits.
  unsigned inside = 0;
  for (int col = 0; col < CELL; ++col)
    if (left + col >= clip.left && left + col <= clip.right) inside |= 0x80u >> col;
  for (int row = 0; row < CELL; ++row) {
    const int py = top + row;
    const unsigned bits = glyph[row] & inside;
    if (py < clip.top || py > clip.bottom || bits == 0) continue;
    for (int col = 0; col < CELL; ++col)
      if (bits & (0x80u >> col)) frame[py * SCREEN_WIDTH + left + col] = colour;
  }
}

// The cell's columns are all inside the clip, so the store stays in its row;
// a row without ink is stored back as it was.
void glyph_by_rows(const uint8_t* glyph, int left, int top, const ClipRect& clip, uint8_t colour) {
  const uint64_t ink = 0x0101010101010101ull * colour;
  const int first = std::max(0, clip.top - top), last = std::min(CELL - 1, clip.bottom - top);
  uint8_t* at = frame + (top + first) * SCREEN_WIDTH + left;
  for (int row = first; row <= last; ++row, at += SCREEN_WIDTH) {
    const uint64_t mask = ROW_MASKS.of[glyph[row]];
    uint64_t pixels;
    std::memcpy(&pixels, at, sizeof pixels);
    pixels = (pixels & ~mask) | (ink & mask);
    std::memcpy(at, &pixels, sizeof pixels);
  }
}

void draw_text(int x, int y, const char* text) {
  end_chain();
  const ClipRect clip = current_clip();
  const auto colour = static_cast<uint8_t>(state.colour);
  int left = x + state.view.left;
  const int top = y + state.view.top;
  for (const char* c = text; *c; ++c, left += CELL) {
    if (left > clip.right) break;
    if (left + CELL - 1 < clip.left) continue;
    const uint8_t* glyph = font_glyph(static_cast<unsigned char>(*c));
    if (fast_paths && left >= clip.left && left + CELL - 1 <= clip.right)
      glyph_by_rows(glyph, left, top, clip, colour);
    else
      glyph_by_pixels(glyph, left, top, clip, colour);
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
