// Image blocks of screen rectangles: a 4-byte header (width, height as
// little-endian 16-bit counts) and then the rows, two pixels a byte, the
// left pixel in the high half, each row padded to a whole byte.
#include <algorithm>
#include <cstdlib>

#include "platform/display_internal.h"
#include "platform/graphics_internal.h"

using namespace gfx;

namespace {

constexpr int32_t BLOCK_LIMIT = 65536;   // what a 16-bit allocator can hand out
constexpr int HEADER_BYTES = 4;

int32_t block_bytes(int width, int height) {
  return HEADER_BYTES + static_cast<int32_t>((width + 1) / 2) * height;
}

}  // namespace

int32_t image_size(int left, int top, int right, int bottom) {
  const int64_t width = std::abs(static_cast<int64_t>(right) - left) + 1;
  const int64_t height = std::abs(static_cast<int64_t>(bottom) - top) + 1;
  const int64_t bytes = HEADER_BYTES + (width + 1) / 2 * height;
  return bytes >= BLOCK_LIMIT ? IMAGE_TOO_LARGE : static_cast<int32_t>(bytes);
}

void get_image(int left, int top, int right, int bottom, void* block) {
  if (!block) return;
  if (left > right) std::swap(left, right);
  if (top > bottom) std::swap(top, bottom);
  const int width = right - left + 1, height = bottom - top + 1;
  if (block_bytes(width, height) >= BLOCK_LIMIT) return;
  auto* out = static_cast<uint8_t*>(block);
  out[0] = static_cast<uint8_t>(width & 0xFF);
  out[1] = static_cast<uint8_t>(width >> 8);
  out[2] = static_cast<uint8_t>(height & 0xFF);
  out[3] = static_cast<uint8_t>(height >> 8);
  uint8_t* row = out + HEADER_BYTES;
  const int row_bytes = (width + 1) / 2;
  for (int j = 0; j < height; ++j, row += row_bytes) {
    const int y = top + j + state.view.top;
    const int x0 = left + state.view.left;
    const bool on_frame = y >= 0 && y < frame_height;
    const uint8_t* pixels = frame + (on_frame ? y : 0) * SCREEN_WIDTH;
    if (on_frame && x0 >= 0 && x0 + width <= SCREEN_WIDTH) {
      // The whole row on the frame (what save-unders are): two pixels a byte.
      const uint8_t* from = pixels + x0;
      for (int i = 0; i + 1 < width; i += 2) row[i / 2] = static_cast<uint8_t>(from[i] << 4 | from[i + 1]);
      if (width % 2 != 0) row[width / 2] = static_cast<uint8_t>(from[width - 1] << 4);
      continue;
    }
    std::fill(row, row + row_bytes, 0);
    if (!on_frame) continue;   // off the frame: black
    for (int i = 0; i < width; ++i) {
      const int x = x0 + i;
      const int colour = x >= 0 && x < SCREEN_WIDTH ? pixels[x] : 0;
      row[i / 2] |= static_cast<uint8_t>(i % 2 == 0 ? colour << 4 : colour);
    }
  }
}

void put_image(int left, int top, const void* block, int write_mode) {
  if (!block) return;
  end_chain();
  const auto* in = static_cast<const uint8_t*>(block);
  const int width = in[0] | (in[1] << 8);
  const int height = in[2] | (in[3] << 8);
  const uint8_t* row = in + HEADER_BYTES;
  const int row_bytes = (width + 1) / 2;
  const ClipRect clip = current_clip();
  for (int j = 0; j < height; ++j, row += row_bytes) {
    const int y = top + j + state.view.top;
    if (y < clip.top || y > clip.bottom) continue;
    const int x0 = left + state.view.left;
    uint8_t* pixels = frame + y * SCREEN_WIDTH;
    if (write_mode != XOR_PUT && x0 >= clip.left && x0 + width - 1 <= clip.right) {
      // The whole row inside the clip, copied: two pixels a byte.
      uint8_t* to = pixels + x0;
      for (int i = 0; i + 1 < width; i += 2) {
        to[i] = static_cast<uint8_t>(row[i / 2] >> 4);
        to[i + 1] = static_cast<uint8_t>(row[i / 2] & 15);
      }
      if (width % 2 != 0) to[width - 1] = static_cast<uint8_t>(row[width / 2] >> 4);
      continue;
    }
    for (int i = 0; i < width; ++i) {
      const int x = x0 + i;
      if (x < clip.left || x > clip.right) continue;
      const int colour = i % 2 == 0 ? row[i / 2] >> 4 : row[i / 2] & 15;
      uint8_t& pixel = pixels[x];
      pixel = static_cast<uint8_t>(write_mode == XOR_PUT ? (pixel ^ colour) & 15 : colour);
    }
  }
  ++draw_generation;
}
