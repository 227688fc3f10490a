// Choice of backend and presentation: the picture the screen shows, shown
// in the window when something changed (or the pointer moved), at most
// about 60 times a second unless forced, and written to PNG on request.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/display_internal.h"
#include "platform/platform.h"

namespace gfx {

namespace {

constexpr int64_t FRAME_MS = 16;
uint32_t presented_generation = ~0u;
bool pointer_dirty = true;
int64_t last_present_ms = -FRAME_MS;

}  // namespace

Video video_kind() {
  static const Video kind = [] {
    const char* v = std::getenv("TELVAN_VIDEO");
    return v && (std::strcmp(v, "headless") == 0 || std::strcmp(v, "HEADLESS") == 0) ? Video::HEADLESS
                                                                                       : Video::WINDOW;
  }();
  return kind;
}

Picture current_picture() {
  if (graphics_open_now || !graphics_ever_opened) return {frame, SCREEN_WIDTH, frame_height};
  return teletype_picture();
}

void pointer_changed() { pointer_dirty = true; }

void present_if_due(bool force) {
  if (!window_is_open()) {
    presented_generation = draw_generation;
    return;
  }
  // An unchanged picture is never shown again: that is what keeps an idle
  // program idle (force only skips the wait between presentations).
  const bool changed = presented_generation != draw_generation || pointer_dirty;
  if (!changed) return;
  const int64_t now = real_ms();
  if (!force && now - last_present_ms < FRAME_MS) return;
  int px = 0, py = 0;
  mouse_pointer_position(&px, &py);
  window_show(current_picture(), graphics_open_now && mouse_pointer_visible(), px, py);
  presented_generation = draw_generation;
  pointer_dirty = false;
  last_present_ms = now;
}

}  // namespace gfx

using namespace gfx;

bool display_present_due() {
  platform_init();
  return window_is_open() && real_ms() - last_present_ms >= FRAME_MS;
}

void display_present() {
  platform_init();
  present_if_due(true);
}

bool display_save_png(const char* path) {
  platform_init();
  if (!path || !*path) return false;
  return write_png_atomically(path, current_picture());
}
