// The window backend on SDL's off-screen driver: the pointer stays out of
// the framebuffer, presentation is throttled, window events become input.
#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

#include "platform/display_internal.h"
#include "platform/platform.h"

namespace {

struct Quit {};

// During a long operation the window is looked at about once a millisecond.
bool key_test_after_a_moment() {
  std::this_thread::sleep_for(std::chrono::milliseconds(2));
  return bios_key_waiting();
}

class Window : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    if (!gfx::window_open()) GTEST_FAIL() << "no off-screen SDL driver: " << gfx::window_failure_reason();
    platform_set_quit_handler([] { throw Quit{}; });
    ASSERT_EQ(graphics_open(), GR_OK);
    script_load_text("");
  }
  void TearDown() override {
    gfx::quit_requested = false;
    gfx::window_close();
    platform_set_quit_handler(nullptr);
  }
};

const uint16_t ARROW[32] = {
    0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF,
    0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0x8000, 0xC000, 0xA000, 0x9000, 0xA800, 0xB400,
    0xBA00, 0xBD00, 0xBE80, 0xBF40, 0xBFA0, 0xBFD0, 0xBFE0, 0xAE00, 0xA300, 0xE300,
};

TEST_F(Window, PointerIsDrawnOverThePresentedPictureOnly) {
  set_fill_style(SOLID_FILL, LIGHTCYAN);
  bar(0, 0, 639, 479);
  mouse_driver_reset();
  mouse_driver_set_cursor(0, 0, ARROW);
  script_load_text("move 100 50\n");
  bios_key_waiting();
  int b, x, y;
  mouse_driver_read(&b, &x, &y);
  mouse_driver_show();
  const std::vector<uint8_t> before(framebuffer(), framebuffer() + 640 * 480);
  display_present();
  EXPECT_EQ(std::vector<uint8_t>(framebuffer(), framebuffer() + 640 * 480), before);
  EXPECT_EQ(get_pixel(100, 50), LIGHTCYAN);
  const uint32_t* shown = gfx::window_shown_pixels();
  EXPECT_EQ(shown[50 * 640 + 100] & 0xFFFFFF, 0xAA0000u);   // LIGHTCYAN inverted: RED
  EXPECT_EQ(shown[50 * 640 + 101] & 0xFFFFFF, 0x55FFFFu);   // beside the arrow's tip
  mouse_driver_hide();
  display_present();
  EXPECT_EQ(gfx::window_shown_pixels()[50 * 640 + 100] & 0xFFFFFF, 0x55FFFFu);
}

// A long operation that draws and tests for a key between records must not
// present each time.
TEST_F(Window, PresentationIsThrottledDuringALongOperation) {
  const int presents_before = gfx::window_present_count();
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < 20000; ++i) {
    put_pixel(i % 640, i / 640, i % 16);
    ASSERT_FALSE(bios_key_waiting());
  }
  const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  const int presents = gfx::window_present_count() - presents_before;
  EXPECT_LE(presents, ms / 16 + 2) << presents << " presentations in " << ms << " ms";
}

// An idle program shows its picture once: a polling loop with its pauses
// presents nothing more until something is drawn or the pointer moves.
TEST_F(Window, AnUnchangedPictureIsNotPresentedAgain) {
  platform_set_quit_handler([] {});   // the empty script: the program stays
  mouse_driver_reset();
  mouse_driver_show();
  put_pixel(5, 5, YELLOW);
  gfx::window_pump_events();   // the window's own events of its opening
  display_present();
  const int before = gfx::window_present_count();
  for (int pass = 0; pass < 200; ++pass) {
    ASSERT_FALSE(bios_key_waiting());
    int b, x, y;
    mouse_driver_read(&b, &x, &y);
    mouse_driver_presses(0);
    mouse_driver_presses(1);
    delay_ms(1);
  }
  display_present();
  EXPECT_EQ(gfx::window_present_count(), before);
  put_pixel(6, 5, YELLOW);
  display_present();
  EXPECT_EQ(gfx::window_present_count(), before + 1);
  gfx::mouse_live_motion(300, 200);
  display_present();
  EXPECT_EQ(gfx::window_present_count(), before + 2);
}

TEST_F(Window, KeyEventsBecomeKeyWordsAndClosingStopsWork) {
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.keysym.sym = SDLK_F1;
  e.key.keysym.mod = KMOD_LSHIFT;
  SDL_PushEvent(&e);
  e.key.keysym.sym = SDLK_RETURN;   // Alt+Enter: full screen, no key
  e.key.keysym.mod = KMOD_LALT;
  SDL_PushEvent(&e);
  ASSERT_TRUE(key_test_after_a_moment());
  EXPECT_EQ(bios_read_key(), 0x5400);
  put_pixel(0, 0, 1);
  EXPECT_FALSE(key_test_after_a_moment());

  e = SDL_Event{};
  e.type = SDL_QUIT;
  SDL_PushEvent(&e);
  put_pixel(0, 0, 2);
  EXPECT_TRUE(key_test_after_a_moment());   // a long operation stops ...
  static bool quit_called;
  quit_called = false;
  platform_set_quit_handler([] { quit_called = true; });
  int b, x, y;
  mouse_driver_read(&b, &x, &y);     // ... and the next wait ends the program
  EXPECT_TRUE(quit_called);
}

}  // namespace
