// The BIOS keyboard: a queue of key words filled by the window (or by the
// script), a key test and a blocking read.
#include <deque>

#include "platform/display_internal.h"
#include "platform/platform.h"
#include "platform/script_internal.h"

namespace gfx {

namespace {
std::deque<uint16_t> key_queue;
constexpr size_t KEY_QUEUE_LIMIT = 64;
}  // namespace

void key_queue_push(uint16_t word) {
  if (key_queue.size() < KEY_QUEUE_LIMIT) key_queue.push_back(word);
}
bool key_queue_empty() { return key_queue.empty(); }
uint16_t key_queue_pop() {
  const uint16_t word = key_queue.front();
  key_queue.pop_front();
  return word;
}
void key_queue_clear() { key_queue.clear(); }

}  // namespace gfx

using namespace gfx;

bool bios_key_waiting() {
  input_poll(Poll::KEY_TEST);
  // A closed window stops a long operation like a key would; the program
  // then ends at its next wait.
  if (quit_requested) return true;
  if (script_engaged()) return script_key_ready() || !key_queue_empty();
  return !key_queue_empty();
}

uint16_t bios_read_key() {
  // A key already waiting is taken without waiting.
  if (!quit_requested && (!key_queue_empty() || (script_engaged() && script_front_is_key()))) {
    input_poll(Poll::KEY_TAKE);
    if (!key_queue_empty()) return key_queue_pop();
    if (script_engaged() && script_front_is_key()) return script_take_key();
  }
  for (;;) {
    input_poll(Poll::KEY_READ);
    if (!key_queue_empty()) return key_queue_pop();
    if (script_engaged()) {
      if (script_front_is_key()) return script_take_key();
      if (script_pending_count() == 0) return 0;   // the quit handler came back
      continue;
    }
    if (quit_requested) return 0;   // likewise
    if (!window_is_open()) return 0;
    // input_poll slept in the window's event wait.
  }
}
