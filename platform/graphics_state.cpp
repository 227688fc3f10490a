// Graphics start and stop, the drawing state (viewport, colours, styles,
// write mode, pen) and clearing.
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/display_internal.h"
#include "platform/graphics_internal.h"
#include "platform/platform.h"

namespace gfx {

// One byte per pixel holding a colour index from 0 to 15, with rows SCREEN_WIDTH bytes apart. Only
// the first frame_height rows are on screen.
uint8_t frame[MAX_PIXELS];
int frame_height = VGA_HEIGHT;
bool graphics_open_now = false;
bool graphics_ever_opened = false;
// input_poll compares this with the value it last saw to tell whether the program drew between two
// polls.
uint32_t draw_generation = 0;

const uint32_t EGA_PALETTE[16] = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};

GraphicsState state;

// The viewport's bottom edge comes from frame_height, so the height must be set before this runs.
static void reset_state() {
  state = GraphicsState{};
  state.view = {0, 0, SCREEN_WIDTH - 1, frame_height - 1, true};
}

// Edges are inclusive screen coordinates, and viewport and write mode play no part. A left of -5
// with a right of 3 is cut to columns 0..3, four bytes a row; a rectangle wholly off screen leaves
// draw_generation unchanged.
void fill_screen_rect(int left, int top, int right, int bottom, int colour) {
  if (left < 0) left = 0;
  if (top < 0) top = 0;
  if (right > SCREEN_WIDTH - 1) right = SCREEN_WIDTH - 1;
  if (bottom > frame_height - 1) bottom = frame_height - 1;
  if (left > right || top > bottom) return;
  for (int y = top; y <= bottom; ++y)
    std::memset(&frame[y * SCREEN_WIDTH + left], colour & 15, static_cast<size_t>(right - left + 1));
  ++draw_generation;
}

}  // namespace gfx

using namespace gfx;

int graphics_open() {
  platform_init();
  const char* mode = std::getenv("TELVAN_DISPLAY");
  int height = VGA_HEIGHT;
  if (mode && (std::strcmp(mode, "ega") == 0 || std::strcmp(mode, "EGA") == 0)) height = EGA_HEIGHT;
  // Failing here leaves the height, drawing state and frame as they were.
  if (video_kind() == Video::WINDOW && !window_open()) return GR_NOT_DETECTED;
  frame_height = height;
  graphics_open_now = true;
  graphics_ever_opened = true;
  reset_state();
  std::memset(frame, 0, sizeof frame);
  ++draw_generation;
  present_if_due(true);
  return GR_OK;
}

// Text built for a code lives in one static string, so that pointer holds only until the next call
// that builds a message.
const char* graphics_error_text(int code) {
  static std::string text;
  switch (code) {
    case GR_OK:
      return "No error";
    case GR_NOT_DETECTED: {
      const char* reason = window_failure_reason();
      text = "Graphics hardware not detected";
      if (reason && *reason) text += std::string(" (") + reason + ")";
      return text.c_str();
    }
    case GR_NO_MEMORY:
      return "Not enough memory to load driver";
    default:
      text = "Graphics error (" + std::to_string(code) + ")";
      return text.c_str();
  }
}

void graphics_close() {
  if (!graphics_open_now) return;
  graphics_open_now = false;
  teletype_clear();
  present_if_due(true);
}

bool graphics_is_open() { return graphics_open_now; }

int get_max_x() { return SCREEN_WIDTH - 1; }
int get_max_y() { return frame_height - 1; }

// Edges are inclusive screen coordinates. Drawing adds left and top to its own, so with left at
// 100, text at x 10 starts in column 110.
void set_viewport(int left, int top, int right, int bottom, bool clip) {
  if (left < 0 || top < 0 || right > get_max_x() || bottom > get_max_y() || left > right || top > bottom)
    return;   // the old library refuses such a viewport and keeps the current one
  state.view = {left, top, right, bottom, clip};
  state.pen_x = 0;
  state.pen_y = 0;
  state.chain_open = false;
}

Viewport get_viewport() { return state.view; }

// Drops any smaller viewport before filling, but colours, line and fill styles and write mode
// survive.
void clear_device() {
  state.view = {0, 0, get_max_x(), get_max_y(), true};
  fill_screen_rect(0, 0, get_max_x(), get_max_y(), state.bk_colour);
  state.pen_x = state.pen_y = 0;
  state.chain_open = false;
}

// Fills the whole viewport even when its clip flag is off, and keeps it in force.
void clear_viewport() {
  fill_screen_rect(state.view.left, state.view.top, state.view.right, state.view.bottom, state.bk_colour);
  state.pen_x = state.pen_y = 0;
  state.chain_open = false;
}

void set_colour(int colour) {
  state.colour = colour & 15;
  state.chain_open = false;
}
int get_colour() { return state.colour; }
void set_bk_colour(int colour) { state.bk_colour = colour & 15; }
int get_bk_colour() { return state.bk_colour; }

// Unknown styles fall to all ones, the value solid_pattern tests for before taking the run-based
// paths.
unsigned gfx::line_pattern_bits(int style, unsigned user_pattern) {
  switch (style) {
    case DOTTED_LINE: return 0xCCCC;
    case CENTER_LINE: return 0xF8E7;
    case DASHED_LINE: return 0xF8F8;
    case USERBIT_LINE: return user_pattern & 0xFFFF;
    default: return 0xFFFF;
  }
}

// The style is corrected first because the pattern is derived from it. The user pattern is kept
// even for styles that ignore it, so get_line_style can return it.
void set_line_style(int style, unsigned pattern, int thickness) {
  if (style < SOLID_LINE || style > USERBIT_LINE) style = SOLID_LINE;
  state.line_style = style;
  state.user_pattern = pattern & 0xFFFF;
  state.pattern = gfx::line_pattern_bits(style, pattern);
  state.thickness = thickness == THICK_WIDTH ? THICK_WIDTH : NORM_WIDTH;
  state.chain_open = false;
}

LineSettings get_line_style() { return {state.line_style, state.user_pattern, state.thickness}; }

void set_fill_style(int pattern, int colour) {
  state.fill_pattern = pattern == EMPTY_FILL ? EMPTY_FILL : SOLID_FILL;
  state.fill_colour = colour & 15;
}

void set_write_mode(int mode) {
  state.write_mode = mode == XOR_PUT ? XOR_PUT : COPY_PUT;
  state.chain_open = false;
}
int get_write_mode() { return state.write_mode; }

// The pen is relative to the viewport and is not clamped, so it may lie outside.
void move_to(int x, int y) {
  state.pen_x = x;
  state.pen_y = y;
  state.chain_open = false;
}
void move_rel(int dx, int dy) { move_to(state.pen_x + dx, state.pen_y + dy); }
int get_x() { return state.pen_x; }
int get_y() { return state.pen_y; }

// Points at the live pixels, so later drawing shows through it.
const uint8_t* framebuffer() { return frame; }
