// The mouse driver model: position clamped to the set ranges, button state,
// press counters that a query clears, a show counter and the cursor shape.
// The window (or the script) moves it; the pointer is drawn over the
// presented picture only, never into the framebuffer.
#include <algorithm>
#include <cstring>

#include "platform/display_internal.h"
#include "platform/platform.h"
#include "platform/script_internal.h"

namespace gfx {

namespace {

struct MouseDriver {
  int x = 320, y = 240;   // framebuffer pixels, unclamped
  int buttons = 0;        // bit 0 left, 1 right, 2 middle
  int presses[3] = {0, 0, 0};
  // The last press of each button came as the second of a double click
  // (the window counts quick presses); what the last press query saw.
  bool last_press_doubled[3] = {false, false, false};
  bool reported_doubled[3] = {false, false, false};
  int show_count = -1;    // shown while >= 0, as the real driver counts
  int min_x = 0, max_x = 639, min_y = 0, max_y = 479;
  int hot_x = 0, hot_y = 0;
  uint16_t masks[32] = {};
};

MouseDriver mouse;

// The driver's own arrow until the program sets its shape.
constexpr uint16_t DEFAULT_ARROW[32] = {
    0x3FFF, 0x1FFF, 0x0FFF, 0x07FF, 0x03FF, 0x01FF, 0x00FF, 0x007F,
    0x003F, 0x001F, 0x01FF, 0x10FF, 0x30FF, 0xF87F, 0xF87F, 0xFC3F,
    0x0000, 0x4000, 0x6000, 0x7000, 0x7800, 0x7C00, 0x7E00, 0x7F00,
    0x7F80, 0x7C00, 0x6C00, 0x4600, 0x0600, 0x0300, 0x0300, 0x0000,
};

int clamped_x() { return std::clamp(mouse.x, mouse.min_x, mouse.max_x); }
int clamped_y() { return std::clamp(mouse.y, mouse.min_y, mouse.max_y); }

void button(int b, bool down, int clicks) {
  if (b < 0 || b > 2) return;
  const int bit = 1 << b;
  if (down && !(mouse.buttons & bit)) {
    ++mouse.presses[b];
    // A third quick press starts the next double click.
    mouse.last_press_doubled[b] = clicks >= 2 && clicks % 2 == 0;
  }
  mouse.buttons = down ? (mouse.buttons | bit) : (mouse.buttons & ~bit);
}

}  // namespace

void mouse_live_motion(int x, int y) {
  mouse.x = x;
  mouse.y = y;
  pointer_changed();
}
void mouse_live_button(int b, bool down, int clicks) { button(b, down, clicks); }
void mouse_script_move(int x, int y) {
  mouse.x = x;
  mouse.y = y;
  pointer_changed();
}
// A script's presses are never doubled by time: its dclick gives two
// presses at once.
void mouse_script_button(int b, bool down) { button(b, down, 1); }

int mouse_buttons_held() { return mouse.buttons; }
bool mouse_pointer_visible() { return mouse_was_reset && mouse.show_count >= 0; }
void mouse_pointer_position(int* x, int* y) {
  *x = clamped_x();
  *y = clamped_y();
}
const uint16_t* mouse_cursor_masks() { return mouse.masks; }
void mouse_cursor_hot_spot(int* x, int* y) {
  *x = mouse.hot_x;
  *y = mouse.hot_y;
}

}  // namespace gfx

using namespace gfx;

int mouse_driver_reset() {
  platform_init();
  const int keep_x = mouse.x, keep_y = mouse.y;
  mouse = MouseDriver{};
  mouse.max_x = get_max_x();
  mouse.max_y = get_max_y();
  // The live pointer stays where the user has it; otherwise the centre.
  if (window_is_open() && !script_engaged()) {
    mouse.x = keep_x;
    mouse.y = keep_y;
  } else {
    mouse.x = (get_max_x() + 1) / 2;
    mouse.y = (get_max_y() + 1) / 2;
  }
  std::memcpy(mouse.masks, DEFAULT_ARROW, sizeof mouse.masks);
  mouse_was_reset = true;
  pointer_changed();
  return 3;
}

void mouse_driver_show() {
  if (mouse.show_count < 0) ++mouse.show_count;
  pointer_changed();
}

void mouse_driver_hide() {
  --mouse.show_count;
  pointer_changed();
}

void mouse_driver_read(int* buttons, int* x, int* y) {
  input_poll(Poll::MOUSE_READ);
  if (buttons) *buttons = mouse.buttons;
  if (x) *x = clamped_x();
  if (y) *y = clamped_y();
}

int mouse_driver_presses(int b) {
  input_poll(Poll::MOUSE_PRESSES);
  if (b < 0 || b > 2) return 0;
  const int n = mouse.presses[b];
  mouse.presses[b] = 0;
  mouse.reported_doubled[b] = n > 0 && mouse.last_press_doubled[b];
  return n;
}

bool mouse_driver_double_press(int b) {
  return b >= 0 && b <= 2 && mouse.reported_doubled[b];
}

void mouse_driver_set_x_range(int min_x, int max_x) {
  if (min_x > max_x) std::swap(min_x, max_x);
  mouse.min_x = min_x;
  mouse.max_x = max_x;
  pointer_changed();
}

void mouse_driver_set_y_range(int min_y, int max_y) {
  if (min_y > max_y) std::swap(min_y, max_y);
  mouse.min_y = min_y;
  mouse.max_y = max_y;
  pointer_changed();
}

void mouse_driver_set_cursor(int hot_x, int hot_y, const uint16_t* masks) {
  if (!masks) return;
  mouse.hot_x = hot_x;
  mouse.hot_y = hot_y;
  std::memcpy(mouse.masks, masks, sizeof mouse.masks);
  pointer_changed();
}

