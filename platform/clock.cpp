// The clock (real, or virtual while a script drives the program), the
// millisecond pause and the C library's 15-bit pseudo-random numbers.
#include <SDL.h>

#include <chrono>
#include <thread>

#include "platform/display_internal.h"
#include "platform/internal.h"
#include "platform/platform.h"

namespace {

int64_t virtual_ms = 0;
uint32_t random_state = 1;

int64_t wall_ms() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

}  // namespace

namespace gfx {

int64_t real_ms() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace gfx

bool clock_is_virtual() { return script_active(); }

void clock_advance_ms(int64_t ms) {
  if (ms > 0) virtual_ms += ms;
}

int32_t clock_seconds() {
  return static_cast<int32_t>((clock_is_virtual() ? virtual_ms : wall_ms()) / 1000);
}

int clock_hundredths() {
  return static_cast<int>((clock_is_virtual() ? virtual_ms : wall_ms()) % 1000 / 10);
}

void delay_ms(unsigned ms) {
  platform_init();
  gfx::present_if_due(true);
  if (clock_is_virtual()) {
    clock_advance_ms(ms);
    return;
  }
  // A live pause keeps the window answering: keys typed meanwhile are queued.
  const int64_t end = gfx::real_ms() + ms;
  for (;;) {
    if (gfx::window_is_open()) gfx::window_pump_events();
    const int64_t left = end - gfx::real_ms();
    if (left <= 0) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(left < 10 ? left : 10));
  }
  gfx::present_if_due(false);
}

void random_seed(unsigned seed) { random_state = seed; }

int random_next() {
  random_state = random_state * 1103515245u + 12345u;
  return static_cast<int>((random_state / 65536u) % 32768u);
}
