// The common first step of every keyboard and mouse call: the print job
// ends, the window is pumped and presented when its picture changed (at
// most ~60 times a second), the script moves on, a program waiting for
// input with nothing pending sleeps in the window's event wait, and a
// closed window ends the program once it waits.
#include <SDL.h>

#include "platform/display_internal.h"
#include "platform/internal.h"
#include "platform/platform.h"
#include "platform/script_internal.h"

namespace gfx {

bool mouse_was_reset = false;

namespace {

// Key tests in a row with nothing drawn and no mouse read, for this long,
// are a wait loop of a program without a mouse (a program that set up the
// mouse reads it while it waits, so for it the spell must be much longer).
constexpr int QUIET_KEY_TESTS = 64;
constexpr int64_t QUIET_KEY_MS = 100;
constexpr int64_t QUIET_KEY_MS_WITH_MOUSE = 1000;
constexpr int64_t LIVE_IDLE_SLEEP_AFTER_MS = 20;
// The longest sleep in the event wait: clocks the program watches while it
// waits (the screen saver's idle timer) are looked at this often.
constexpr int IDLE_EVENT_WAIT_MS = 100;

Poll last_kind = Poll::KEY_TEST;
uint32_t last_generation = 0;
int quiet_key_tests = 0;
int64_t quiet_since_ms = 0;
// Set by classify: this idle poll is where the waiting loop may sleep (one
// place a pass, so a pass of a polling loop sleeps once).
bool sleep_here = false;
// Set by classify: a polling loop that draws on every pass while it waits
// for input (the screen saver's animation).
bool animating = false;
// An animation is shown at the rate of presentation; faster passes would
// only take the processor.
constexpr int ANIMATION_FRAME_MS = 16;

Idle classify(Poll kind) {
  const bool drew = draw_generation != last_generation;
  Idle idle = Idle::NO;
  sleep_here = false;
  animating = false;
  switch (kind) {
    case Poll::KEY_READ:
      idle = Idle::KEYS_ONLY;
      sleep_here = true;
      break;
    case Poll::MOUSE_READ:
      if (last_kind == Poll::KEY_TEST && !drew) idle = Idle::POLL_LOOP;
      // Mouse reads in a row: a loop that follows the pointer (a drag). It
      // waits when it drew nothing since its last read, and always while a
      // button is held, since then only the mouse can end it (a script
      // must be able to move and release the button and take pictures).
      if (last_kind == Poll::MOUSE_READ && (!drew || mouse_buttons_held() != 0)) {
        idle = Idle::POLL_LOOP;
        sleep_here = true;
      }
      break;
    case Poll::MOUSE_PRESSES:
    case Poll::KEY_TAKE:
      break;
    case Poll::KEY_TEST:
      animating = (last_kind == Poll::MOUSE_READ || last_kind == Poll::MOUSE_PRESSES) && drew;
      if ((last_kind == Poll::MOUSE_READ || last_kind == Poll::MOUSE_PRESSES) && !drew) {
        idle = Idle::POLL_LOOP;
        sleep_here = true;
      } else if (last_kind == Poll::KEY_TEST && !drew) {
        if (++quiet_key_tests == 1) quiet_since_ms = real_ms();
        const int64_t quiet_ms = real_ms() - quiet_since_ms;
        if (quiet_key_tests >= QUIET_KEY_TESTS && quiet_ms >= (mouse_was_reset ? QUIET_KEY_MS_WITH_MOUSE : QUIET_KEY_MS)) {
          idle = Idle::KEYS_ONLY;
          sleep_here = true;
        }
      } else {
        quiet_key_tests = 0;
      }
      break;
  }
  if (kind != Poll::KEY_TEST) quiet_key_tests = 0;
  last_kind = kind;
  last_generation = draw_generation;
  return idle;
}

int64_t last_activity_ms = 0;
int64_t last_pump_ms = -1;
int busy_depth = 0;

// A key test inside a long operation: keys typed meanwhile (and the
// window's close) reach it, the window shows the work about 60 times a
// second, and nothing here waits or sleeps.
Idle busy_key_test() {
  if (window_is_open() && real_ms() != last_pump_ms) {
    last_pump_ms = real_ms();
    window_pump_events();
  }
  if (script_engaged()) script_step(Poll::KEY_TEST, Idle::NO);
  present_if_due(false);
  // After the operation the next poll starts a fresh idle count.
  last_kind = Poll::KEY_TEST;
  quiet_key_tests = 0;
  last_generation = draw_generation;
  return Idle::NO;
}

}  // namespace

void note_input_activity() { last_activity_ms = real_ms(); }

Idle input_poll(Poll kind) {
  platform_init();
  if (busy_depth > 0 && kind == Poll::KEY_TEST) return busy_key_test();
  printer_end_job();
  const Idle idle = classify(kind);
  // Between the records of a long operation the window is looked at about
  // once a millisecond, not at every key test.
  if (window_is_open() && (idle != Idle::NO || real_ms() != last_pump_ms)) {
    last_pump_ms = real_ms();
    window_pump_events();
  }
  if (script_engaged()) script_step(kind, idle);
  present_if_due(false);
  if (idle != Idle::NO) {
    if (quit_requested) call_quit_handler();
    // A live program that polls without pause would take a whole core: in
    // the window it sleeps until the next event, the picture shown first.
    if (!script_engaged() && sleep_here) {
      if (window_is_open() && key_queue_empty()) {
        present_if_due(true);
        window_wait_events(IDLE_EVENT_WAIT_MS);
        present_if_due(false);
      } else if (!window_is_open() && real_ms() - last_activity_ms > LIVE_IDLE_SLEEP_AFTER_MS) {
        SDL_Delay(1);
      }
    }
  }
  if (animating && !script_engaged() && window_is_open() && key_queue_empty()) {
    present_if_due(true);
    window_wait_events(ANIMATION_FRAME_MS);
  }
  // The quit handler may have drawn (shut-down steps); that is not the
  // program's answer to anything.
  last_generation = draw_generation;
  return idle;
}

}  // namespace gfx

void platform_busy_begin() { ++gfx::busy_depth; }
void platform_busy_end() {
  if (gfx::busy_depth > 0) --gfx::busy_depth;
}
int platform_busy_depth() { return gfx::busy_depth; }
void platform_set_busy_depth(int depth) { gfx::busy_depth = depth > 0 ? depth : 0; }
