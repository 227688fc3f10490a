// Input scripts: the parser, delivery as the program polls, the virtual
// clock and the end of the script.
#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/script_internal.h"

namespace {

using gfx::ScriptEvent;

// Two kinds of test share these helpers. Parser tests hand script text to the parser and inspect
// the list of events, while the Scripted tests load a script into the platform and run a polling
// loop that takes its keys and mouse presses. Since such a loop has no exit of its own for the end
// of a script, the quit handler throws Quit, which unwinds to the EXPECT_THROW in the test.
// Handler, script, clock and screen belong to the platform and not to a test, so the order of
// setting up, loading and polling matters.
struct Quit {};

// Uses EXPECT because gtest's ASSERT macros only work in functions returning void; after a failure
// the caller still gets the events parsed so far.
std::vector<ScriptEvent> parse_ok(const char* text) {
  std::vector<ScriptEvent> events;
  std::string error;
  EXPECT_TRUE(gfx::script_parse(text, events, error)) << error;
  return events;
}

TEST(ScriptParser, KeyNamesGiveTheKeyboardsWords) {
  const struct {
    const char* name;
    // The high byte is the key's scan code, the low byte its character or 0: Enter is 0x1C with
    // 0x0D, F1 is 0x3B with none.
    uint16_t word;
  } cases[] = {
      {"Enter", 0x1C0D},     {"esc", 0x011B},        {"Space", 0x3920},      {"Backspace", 0x0E08},
      {"Tab", 0x0F09},       {"Ctrl+Enter", 0x1C0A}, {"F1", 0x3B00},         {"f10", 0x4400},
      {"F12", 0x8600},       {"Shift+F1", 0x5400},   {"Ctrl+F1", 0x5E00},    {"Alt+F1", 0x6800},
      {"Alt+F9", 0x7000},    {"Up", 0x4800},         {"PgDn", 0x5100},       {"Ins", 0x5200},
      {"Del", 0x5300},       {"Shift+Up", 0x4838},   {"Shift+Home", 0x4737}, {"Shift+PgDn", 0x5133},
      {"GrayPlus", 0x4E2B},  {"GrayMinus", 0x4A2D},  {"Ctrl+C", 0x2E03},     {"ctrl+z", 0x2C1A},
      {"Alt+X", 0x2D00},     {"y", 0x1579},          {"Y", 0x1559},          {"+", 0x0D2B},
      {"0x3B00", 0x3B00},    {"0X1c0d", 0x1C0D},     {"Ctrl+PgUp", 0x8400},
  };
  // Key names match in either case, but a single letter keeps its own: "y" ends in 0x79, "Y" in
  // 0x59.
  for (const auto& c : cases) EXPECT_EQ(gfx::script_key_word(c.name), c.word) << c.name;
  // 0 stands for an unknown name, and a hex word of more than four digits counts as one.
  for (const char* bad : {"F13", "Hyper+A", "Ctrl+!", "Enterr", "0x12345", "0xZZ", ""})
    EXPECT_EQ(gfx::script_key_word(bad), 0) << bad;
}

TEST(ScriptParser, EachCommand) {
  const auto events = parse_ok(
      "# a comment\n"
      "\n"
      "key F1 Shift+Up\n"
      "type a B\n"
      "move 10 20\n"
      "press right\n"
      "release\n"
      "click 5 6 right\n"
      "dclick 7 8\n"
      "wait 2.5\n"
      "png out dir/shot.png  \r\n"
      "drag 0 0 40 80\n");
  // Two keys, three typed characters, five mouse commands of one event each, the wait, the picture
  // and seven events for the drag make 19. It is an ASSERT because the lines below index into the
  // list.
  ASSERT_EQ(events.size(), 2u + 3 + 5 + 1 + 1 + 7);
  EXPECT_EQ(events[0].word, 0x3B00);
  EXPECT_EQ(events[1].word, 0x4838);
  EXPECT_EQ(events[2].word, 0x1E61);
  // The blank inside "a B" is typed as the Space key.
  EXPECT_EQ(events[3].word, 0x3920);
  EXPECT_EQ(events[4].word, 0x3042);
  EXPECT_EQ(events[5].kind, ScriptEvent::MOUSE);
  EXPECT_EQ(events[5].mouse[0].x, 10);
  EXPECT_EQ(events[6].mouse[0].op, gfx::MouseAction::PRESS);
  EXPECT_EQ(events[6].mouse[0].button, 1);
  EXPECT_EQ(events[7].mouse[0].op, gfx::MouseAction::RELEASE);
  // Without a button name the left one, 0, is meant.
  EXPECT_EQ(events[7].mouse[0].button, 0);
  EXPECT_EQ(events[8].mouse.size(), 3u);   // move, press, release
  EXPECT_EQ(events[8].mouse[1].button, 1);
  EXPECT_EQ(events[9].mouse.size(), 5u);   // move and two presses
  EXPECT_EQ(events[10].kind, ScriptEvent::WAIT);
  EXPECT_EQ(events[10].ms, 2500);
  EXPECT_EQ(events[10].line, 10);
  EXPECT_EQ(events[11].kind, ScriptEvent::PNG);
  // The path runs to the end of the line: its inner blank stays, the trailing blanks and the
  // carriage return go.
  EXPECT_EQ(events[11].path, "out dir/shot.png");
  EXPECT_FALSE(events[12].continuation);   // the press of the drag
  EXPECT_TRUE(events.back().continuation);
  EXPECT_EQ(events.back().mouse[0].op, gfx::MouseAction::RELEASE);
}

TEST(ScriptParser, AnErrorNamesItsLineAndEndsTheScript) {
  const struct {
    const char* text;
    const char* error;
    // Events before the error stay, even those from the failing line: the first case keeps both
    // Enters, and "caf" leaves three.
    size_t kept;
  } cases[] = {
      {"key Enter\nkey Enter Fnord\nkey Esc\n", "line 2: unknown key name \"Fnord\"", 2},
      {"key Esc\n\njump 1 2\n", "line 3: unknown command \"jump\"", 1},
      {"click 1\n", "line 1: click needs X Y", 0},
      {"wait soon\n", "line 1: wait needs SECONDS", 0},
      {"press sideways\n", "line 1: press takes left, right or middle", 0},
      {"type caf\xC3\xA9\n", "line 1: cannot type the character \"\xC3\"", 3},
  };
  for (const auto& c : cases) {
    std::vector<ScriptEvent> events;
    std::string error;
    EXPECT_FALSE(gfx::script_parse(c.text, events, error)) << c.text;
    EXPECT_EQ(error, c.error);
    EXPECT_EQ(events.size(), c.kept) << c.text;
  }
}

class Scripted : public ::testing::Test {
 protected:
  void SetUp() override {
    platform_set_quit_handler([] { throw Quit{}; });
    ASSERT_EQ(graphics_open(), GR_OK);
    ASSERT_EQ(mouse_driver_reset(), 3);
  }
  // The handler outlives the fixture, so it is taken back here; gtest runs TearDown even when an
  // ASSERT in SetUp failed.
  void TearDown() override { platform_set_quit_handler(nullptr); }
};

// The polling loop of an input routine: key test, mouse read, press counts,
// no pause; an idle timer of 240 seconds.
int poll_like_the_program(bool* idle_expired) {
  // The idle time starts anew with each call, so one expiry does not carry over to the next.
  const int32_t t0 = clock_seconds();
  for (;;) {
    if (bios_key_waiting()) return bios_read_key();
    if (clock_seconds() - t0 > 240) {
      *idle_expired = true;
      // -1 reports the idle timer and -2 a mouse press; other results are key words.
      return -1;
    }
    int b, x, y;
    mouse_driver_read(&b, &x, &y);
    if (mouse_driver_presses(0) || mouse_driver_presses(1)) return -2;
  }
}

TEST_F(Scripted, KeysArriveInOrderAndTheEndOfTheScriptQuits) {
  script_load_text("key F1\ntype ok\nkey Esc\n");
  EXPECT_TRUE(script_active());
  bool idle = false;
  EXPECT_EQ(poll_like_the_program(&idle), 0x3B00);
  EXPECT_EQ(poll_like_the_program(&idle), 0x186F);
  EXPECT_EQ(poll_like_the_program(&idle), 0x256B);
  EXPECT_EQ(poll_like_the_program(&idle), 0x011B);
  // The four keys are used up, so this call can only end through the handler.
  EXPECT_THROW(poll_like_the_program(&idle), Quit);
  EXPECT_FALSE(idle);
}

TEST_F(Scripted, AnEmptyScriptQuitsABusyPollingLoop) {
  script_load_text("");
  bool idle = false;
  EXPECT_THROW(poll_like_the_program(&idle), Quit);
}

// The program below polls keys only (it never set up a mouse): it must get
// through the script too.
TEST(ScriptedKeysOnly, AKeyOnlyLoopReachesTheEnd) {
  // A plain TEST without the fixture, so no mouse is reset and the handler must be set and taken
  // back by hand.
  platform_set_quit_handler([] { throw Quit{}; });
  script_load_text("wait 1\n");
  EXPECT_THROW(
      for (;;) bios_key_waiting(), Quit);
  platform_set_quit_handler(nullptr);
}

TEST_F(Scripted, AWaitLetsTheIdleTimerExpireOnTheVirtualClock) {
  script_load_text("wait 300\nkey Esc\n");
  const int32_t before = clock_seconds();
  bool idle = false;
  EXPECT_EQ(poll_like_the_program(&idle), -1);
  EXPECT_TRUE(idle);
  // The loop gives up once 240 seconds are exceeded, yet the clock has already moved by the full
  // 300: the wait passes as a whole.
  EXPECT_GE(clock_seconds() - before, 300);
  EXPECT_EQ(poll_like_the_program(&idle), 0x011B);
}

TEST_F(Scripted, PausesCostNoTime) {
  script_load_text("");
  const int32_t before = clock_seconds();
  const int hundredths = clock_hundredths();
  delay_ms(240000);
  delay_ms(550);
  EXPECT_EQ(clock_seconds() - before, 240);
  // The pauses add up to 240.55 seconds, so the hundredths move on by 55 and wrap at 100.
  EXPECT_EQ(clock_hundredths(), (hundredths + 55) % 100);
}

TEST_F(Scripted, KeysReachALongOperationsKeyTestButTheRestWaitsForTheProgramToWait) {
  const std::string png = std::string(testing::TempDir()) + "/script_barrier.png";
  // A picture left by an earlier run would make the check after the loop fail.
  std::remove(png.c_str());
  script_load_text(("key Enter\npng " + png + "\nkey Esc\n").c_str());
  // A long operation: draws, tests for a key, draws again ...
  for (int i = 0; i < 200; ++i) {
    put_pixel(i, 0, WHITE);
    if (i == 0) {
      ASSERT_TRUE(bios_key_waiting());
      EXPECT_EQ(bios_read_key(), 0x1C0D);
    } else {
      // Esc stands behind the png command, so it must stay hidden until the picture has been
      // taken.
      ASSERT_FALSE(bios_key_waiting()) << i;
    }
  }
  std::FILE* f = std::fopen(png.c_str(), "rb");
  EXPECT_EQ(f, nullptr) << "the picture was taken inside the operation";
  if (f) std::fclose(f);
  bool idle = false;
  // This loop polls without drawing, which lets the picture and then Esc through.
  EXPECT_EQ(poll_like_the_program(&idle), 0x011B);
  f = std::fopen(png.c_str(), "rb");
  ASSERT_NE(f, nullptr);
  std::fclose(f);
}

TEST(RandomNumbers, FifteenBitsRepeatableFromTheSeed) {
  random_seed(42);
  std::vector<int> first;
  for (int i = 0; i < 100; ++i) first.push_back(random_next());
  random_seed(42);
  for (int i = 0; i < 100; ++i) EXPECT_EQ(random_next(), first[i]);
  random_seed(1);
  int top = 0;
  for (int i = 0; i < 10000; ++i) {
    const int r = random_next();
    ASSERT_GE(r, 0);
    ASSERT_LE(r, 32767);
    top = std::max(top, r);
  }
  // Guards against a narrower generator: 14 bits would never exceed 16383.
  EXPECT_GT(top, 32000);
}

// A drag made of single commands, with a picture in the middle: the loop
// that follows the pointer while the button is held is waiting for the
// mouse, drawing or not, so the script moves on and never hangs.
TEST_F(Scripted, APictureInTheMiddleOfADragIsTakenWithTheButtonHeld) {
  const std::string png = std::string(testing::TempDir()) + "/mid_drag.png";
  // Both ways a program follows the pointer: a mark that stays while the
  // mouse is read and moves with it, and one taken off around every read.
  for (const bool mark_stays : {true, false}) {
    SCOPED_TRACE(mark_stays ? "mark stays" : "mark taken off around reads");
    // Otherwise the second round would find the first round's picture.
    std::remove(png.c_str());
    script_load_text(("move 100 100\npress\nmove 200 100\npng " + png + "\nrelease\nkey Esc\n").c_str());
    // In XOR mode drawing the same line twice restores the screen.
    set_write_mode(XOR_PUT);
    set_colour(YELLOW);
    bool idle = false;
    // The move alone does not end the loop; the press does.
    ASSERT_EQ(poll_like_the_program(&idle), -2);
    int b = 0, x = 0, y = 0;
    mouse_driver_read(&b, &x, &y);
    const int anchor = x;
    int shown = x;
    for (int reads = 0; b & 1; ++reads) {
      // Turns a script that stops advancing into a failure instead of a hang.
      ASSERT_LT(reads, 1000) << "the drag never ended";
      if (mark_stays) {
        mouse_driver_read(&b, &x, &y);
        if (x != shown) {
          // Takes off the line to the old end before the new one is drawn.
          line(anchor, 100, shown, 100);
          shown = x;
          line(anchor, 100, shown, 100);
        }
      } else {
        // While x stays the same the two lines cancel, so each round draws and still leaves the
        // screen as it was.
        line(anchor, 100, x, 100);
        mouse_driver_read(&b, &x, &y);
        line(anchor, 100, x, 100);
      }
    }
    set_write_mode(COPY_PUT);
    EXPECT_EQ(x, 200);
    if (mark_stays) {
      png_image image{};
      // libpng's simplified reader wants the version set before the header is read, and the format
      // chosen before the buffer is sized.
      image.version = PNG_IMAGE_VERSION;
      ASSERT_TRUE(png_image_begin_read_from_file(&image, png.c_str())) << png;
      image.format = PNG_FORMAT_RGB;
      std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
      ASSERT_TRUE(png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr));
      // Pixel 150 of row 100 on a screen 640 wide, halfway along the mark from 100 to 200, at
      // three bytes a pixel.
      const size_t at = (100 * 640 + 150) * 3;
      EXPECT_EQ(rgb[at], 0xFF);
      EXPECT_EQ(rgb[at + 1], 0xFF);
      EXPECT_EQ(rgb[at + 2], 0x55) << "the mark is in the picture taken mid-drag";
    } else {
      std::FILE* f = std::fopen(png.c_str(), "rb");
      EXPECT_NE(f, nullptr);
      if (f) std::fclose(f);
    }
    EXPECT_EQ(poll_like_the_program(&idle), 0x011B);
    // The next round draws in XOR mode over the same row, so it needs an empty screen.
    clear_device();
  }
}

}  // namespace

// Every printable character a script types comes out as a key word holding
// it, whatever the length of the line; digits and letters as the
// unshifted keys give them, capitals and symbols with Shift.
TEST(ScriptParser, TypeGivesEveryPrintableCharacter) {
  std::string all;
  // 33 to 126 gives 94 characters; the blank, 32, comes in as the separator below.
  for (int c = 33; c < 127; ++c) all += static_cast<char>(c);
  std::string line = "type";
  for (int k = 0; k < 40; ++k) line += " " + all;
  std::vector<ScriptEvent> events;
  std::string error;
  ASSERT_TRUE(gfx::script_parse(line + "\n", events, error)) << error;
  // Each of the 40 groups is a blank and 94 characters, but the first blank only ends the word
  // "type": 40 * 95 - 1 = 3799.
  ASSERT_EQ(events.size(), 40 * (all.size() + 1) - 1);
  for (size_t i = 0; i < events.size(); ++i) {
    // Position 94 of each group of 95 is the blank before the next group.
    const size_t at = i % (all.size() + 1);
    const char expected = at < all.size() ? all[at] : ' ';
    ASSERT_EQ(events[i].word & 0xFF, static_cast<unsigned char>(expected)) << i;
  }
  EXPECT_EQ(events[0].word, 0x0221);      // "!" is Shift+1
  EXPECT_EQ(events[15].word, 0x0B30);     // "0" is the 0 key
  EXPECT_EQ(events[32].word, 0x1E41);     // "A" is Shift+A
}
