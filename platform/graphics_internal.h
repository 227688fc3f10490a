// The graphics state and the pixel set every primitive is built in.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/platform.h"

namespace gfx {

struct GraphicsState {
  Viewport view{0, 0, 639, 479, true};
  int pen_x = 0, pen_y = 0;
  int colour = WHITE;
  int bk_colour = BLACK;
  int line_style = SOLID_LINE;
  unsigned user_pattern = 0xFFFF;
  unsigned pattern = 0xFFFF;   // the 16 bits in force, bit 15 first
  int thickness = NORM_WIDTH;
  int fill_pattern = SOLID_FILL;
  int fill_colour = WHITE;
  int write_mode = COPY_PUT;
  // A run of line_to/line_rel calls is one polyline: the pattern runs on
  // and the joints are not drawn twice. Anything else ends the run.
  bool chain_open = false;
  int chain_phase = 0;
};
extern GraphicsState state;

unsigned line_pattern_bits(int style, unsigned user_pattern);
// Fills a rectangle of screen coordinates (clipped to the screen), copy mode.
void fill_screen_rect(int left, int top, int right, int bottom, int colour);

// Where drawing may land, in screen coordinates: the screen, narrowed to
// the viewport while the viewport clips.
struct ClipRect {
  int left, top, right, bottom;
};
ClipRect current_clip();

// Line ends are taken as 16-bit coordinates, as the old library took them.
inline int clamp16(int v) { return v < -32768 ? -32768 : v > 32767 ? 32767 : v; }

// The fast paths write whole runs of a row straight into the framebuffer
// and leave exactly the pixels the generic pixel-set path leaves. Tests
// switch them off to draw the reference.
extern bool fast_paths;

// One primitive's pixels, each at most once, applied in one go so that
// exclusive-or drawing of a primitive that overlaps itself still inverts
// every one of its pixels exactly once.
class PixelSet {
 public:
  PixelSet();
  // Screen coordinates; pixels outside the clip rectangle are dropped. A
  // pixel added again takes the later colour.
  void add(int x, int y, int colour) {
    if (x < clip_left_ || x > clip_right_ || y < clip_top_ || y > clip_bottom_) return;
    const int p = y * 640 + x;
    // A pixel the primitive already has keeps its place (a polyline's
    // earlier parts drew it already) and takes the later colour (a polygon's
    // outline over its fill).
    if (mark_store[p] != stamp_) {
      mark_store[p] = stamp_;
      points_.push_back(p);
    }
    colour_store[p] = static_cast<uint8_t>(colour);
  }
  void apply(int write_mode);
  // Starts a new primitive with the current viewport's clip rectangle.
  // continue_chain: the next part of a polyline, which counts as the same
  // primitive (pixels its earlier parts drew are not drawn again).
  void begin(bool continue_chain = false);

 private:
  // Per pixel: the stamp of the last primitive that took it, and its colour.
  static uint32_t mark_store[640 * 480];
  static uint8_t colour_store[640 * 480];
  std::vector<int> points_;
  uint32_t stamp_ = 0;
  int clip_left_ = 0, clip_top_ = 0, clip_right_ = 639, clip_bottom_ = 479;
};
PixelSet& pixel_set();

// Ends a polyline run (any drawing or state change other than line_to).
inline void end_chain() { state.chain_open = false; }


// Fast paths (graphics_runs.cpp) for solid lines that run along a row or a
// column. Each returns false, drawing nothing, when the primitive is not
// one it serves; the caller then takes the generic path.
// One line (viewport-relative ends) of a polyline: *phase becomes the
// pattern phase after its last pixel.
bool solid_line_as_runs(int x1, int y1, int x2, int y2, bool skip_first, int* phase);
// A rectangle outline; with fill_colour >= 0 also its inside, as the
// polygon filler fills a rectangle given by its four corners in order.
bool solid_rectangle_as_runs(const int* corners, int fill_colour);

}  // namespace gfx
