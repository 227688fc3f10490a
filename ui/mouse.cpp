// The mouse layer: one call per mouse-driver function, and the program's
// mouse start-up (reset, arrow cursor, ranges).
#include "ui/ui.h"

int16_t mouse_present = -1;
MouseState mouse_state = {};

// The arrow: the screen mask keeps every pixel, the cursor mask is XORed on.
const uint16_t MOUSE_ARROW[32] = {
    0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF,
    0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF,
    0x8000, 0xC000, 0xA000, 0x9000, 0xA800, 0xB400, 0xBA00, 0xBD00,
    0xBE80, 0xBF40, 0xBFA0, 0xBFD0, 0xBFE0, 0xAE00, 0xA300, 0xE300};

int mouse_reset() { return mouse_driver_reset() != 0 ? 1 : -1; }
void mouse_show() { mouse_driver_show(); }
void mouse_hide() { mouse_driver_hide(); }

void mouse_read(MouseState& state) {
  int buttons = 0, x = 0, y = 0;
  mouse_driver_read(&buttons, &x, &y);
  state.left = static_cast<uint8_t>(buttons & 1);
  state.right = static_cast<uint8_t>(buttons & 2);
  state.middle = static_cast<uint8_t>(buttons & 4);
  state.x = static_cast<uint16_t>(x);
  state.y = static_cast<uint16_t>(y);
}

int mouse_presses(int button) { return mouse_driver_presses(button); }
void mouse_set_x_range(int min_x, int max_x) { mouse_driver_set_x_range(min_x, max_x); }
void mouse_set_y_range(int min_y, int max_y) { mouse_driver_set_y_range(min_y, max_y); }
void mouse_set_cursor_shape(int hot_x, int hot_y, const uint16_t* masks) {
  mouse_driver_set_cursor(hot_x, hot_y, masks);
}

void start_mouse() {
  mouse_present = static_cast<int16_t>(mouse_reset());
  if (mouse_present != 1) return;
  mouse_set_cursor_shape(0, 0, MOUSE_ARROW);
  mouse_set_x_range(0, layout.max_x - 3);
  mouse_set_y_range(0, layout.max_y - 10);
}
