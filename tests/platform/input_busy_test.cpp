// Long operations marked busy: their quiet key tests are never taken for a
// wait for input, however long they run without drawing, and a wait for
// input inside one is a wait again.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "platform/display_internal.h"
#include "platform/platform.h"

namespace {

struct Quit {};

// Key tests with nothing drawn between them for longer than any idle
// detection waits (a search that draws nothing per record). Returns the
// key test that saw a key, or -1.
int quiet_key_tests_for(int ms) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  for (int i = 0; std::chrono::steady_clock::now() < end; ++i)
    if (bios_key_waiting()) return i;
  return -1;
}

bool file_exists(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (f) std::fclose(f);
  return f != nullptr;
}

class Busy : public ::testing::Test {
 protected:
  void SetUp() override {
    platform_set_quit_handler([] { throw Quit{}; });
    ASSERT_EQ(graphics_open(), GR_OK);
    gfx::mouse_was_reset = false;   // a program without a mouse: the shortest idle spell
  }
  void TearDown() override {
    platform_set_busy_depth(0);
    platform_set_quit_handler(nullptr);
  }
};

TEST_F(Busy, TheEndOfTheScriptDoesNotStopALongOperation) {
  for (const bool with_mouse : {false, true}) {
    if (with_mouse) mouse_driver_reset();
    script_load_text("");
    {
      const BusyScope busy;
      EXPECT_NO_THROW(EXPECT_EQ(quiet_key_tests_for(with_mouse ? 1200 : 250), -1)) << with_mouse;
    }
    // The same key tests outside the operation are a program waiting.
    EXPECT_THROW(quiet_key_tests_for(2000), Quit) << with_mouse;
  }
}

TEST_F(Busy, KeysReachTheOperationButPicturesAndWaitsComeAfterIt) {
  const std::string png = std::string(testing::TempDir()) + "/busy_after.png";
  std::remove(png.c_str());
  script_load_text(("key Space\npng " + png + "\nwait 10\nkey Esc\n").c_str());
  const int32_t clock_before = clock_seconds();
  {
    const BusyScope busy;
    EXPECT_EQ(quiet_key_tests_for(250), 0);
    EXPECT_EQ(bios_read_key(), 0x3920);
    platform_busy_begin();   // marks nest
    platform_busy_end();
    EXPECT_EQ(quiet_key_tests_for(250), -1);
    EXPECT_FALSE(file_exists(png)) << "the picture was taken in the middle of the operation";
    EXPECT_EQ(clock_seconds(), clock_before) << "the wait ran in the middle of the operation";
  }
  EXPECT_EQ(bios_read_key(), 0x011B);
  EXPECT_TRUE(file_exists(png));
  EXPECT_GE(clock_seconds() - clock_before, 10);
  EXPECT_EQ(platform_busy_depth(), 0);
}

// A prompt inside a search that polls keys only: its wait must reach the
// script's end, or the scripted run would never end.
TEST_F(Busy, AWaitForInputInsideAnOperationIsAWait) {
  script_load_text("");
  const BusyScope busy;
  {
    const InputWaitScope waiting;
    EXPECT_EQ(platform_busy_depth(), 0);
    EXPECT_THROW(quiet_key_tests_for(2000), Quit);
  }
  EXPECT_EQ(platform_busy_depth(), 1);
}

}  // namespace
