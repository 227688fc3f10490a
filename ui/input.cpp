// The one input routine of every screen: the keyboard and the mouse merged
// into a stream of key codes, with the idle timer of the screen saver.
#include "ui/ui.h"

KeyCode poll_input(bool double_click_wait, MouseState& state) {
  // Called from inside a long operation too (a prompt during a search):
  // this is a wait for input all the same.
  const InputWaitScope waiting;
  if (mouse_present == 1) mouse_show();
  int32_t t0 = clock_seconds();
  while (!bios_key_waiting()) {
    if (clock_seconds() - t0 > IDLE_SECONDS) {
      run_screen_saver(saver_step);
      t0 = clock_seconds();
    }
    if (mouse_present == 1) {
      mouse_read(state);
      if (state.left && double_click_wait) delay_ms(DOUBLE_CLICK_WAIT_MS);
      const int left = mouse_presses(0);
      // The second press of a double click may come in a later poll (a
      // tap is over before the poll sees the button down): the driver
      // knows it by the time between the presses.
      const bool second_of_double = double_click_wait && left == 1 && mouse_driver_double_press(0);
      const int right = mouse_presses(1);
      if (left == 2 || second_of_double) {
        mouse_hide();
        return MOUSE_DOUBLE;
      }
      if (left == 1) {
        mouse_hide();
        return MOUSE_CLICK;
      }
      if (right != 0) {
        mouse_hide();
        return MOUSE_RIGHT;
      }
    }
    // Give the processor back between passes; a key or click is still seen
    // within a millisecond.
    delay_ms(1);
  }
  if (mouse_present == 1) mouse_hide();
  return static_cast<int16_t>(bios_read_key());
}

KeyCode wait_key(bool double_click_wait, const KeyBar& bar) {
  MouseState m = {};
  KeyCode code = poll_input(double_click_wait, m);
  const bool mouse = code == MOUSE_RIGHT || code == MOUSE_CLICK || code == MOUSE_DOUBLE;
  if (mouse && m.y > static_cast<uint16_t>(layout.bar_top) && code != MOUSE_RIGHT)
    code = key_bar_click(BLUE, DARKGRAY, BLUE, LIGHTCYAN, m.x, m.y, bar);
  if (code == MOUSE_RIGHT) code = KEY_ESC;
  if (code == MOUSE_DOUBLE) code = KEY_ENTER;
  return code;
}
