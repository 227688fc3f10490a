#include <cstring>
#include <string>

#include "tests/ui/ui_fixture.h"

using LineInput = UiTest;

TEST_F(LineInput, EditsAndNeverWritesPastTheCapacity) {
  script_load_text("type abcdefgh\nkey Backspace\ntype Z\nkey Enter\n");
  char answer[8 + 8];
  std::memset(answer, '#', sizeof answer);
  prompt_line(BLUE, LIGHTCYAN, "New comment: ", answer, 8);
  // Seven characters fit beside the terminator; the eighth was refused, the
  // backspace took the seventh back, Z took its place.
  EXPECT_STREQ(answer, "abcdefZ");
  for (size_t i = 8; i < sizeof answer; ++i) EXPECT_EQ(answer[i], '#') << i;
}

TEST_F(LineInput, EscCancelsAndBackspaceOnEmptyDoesNothing) {
  script_load_text("key Backspace\nkey Backspace\ntype ok\nkey Esc\nkey Backspace\ntype A\nkey Enter\n");
  char answer[80];
  EXPECT_STREQ(prompt_line(BLUE, LIGHTCYAN, "New directory name: ", answer, 80), "ESC");
  EXPECT_STREQ(prompt_line(BLUE, LIGHTCYAN, "New directory name: ", answer, 80), "A");
}

TEST_F(LineInput, ClickOnTheBandEndsInputLikeEnter) {
  script_load_text("type AB\nclick 300 460\n");
  char answer[80];
  EXPECT_STREQ(prompt_line(BLUE, LIGHTCYAN, "New comment: ", answer, 80), "AB");
}

TEST_F(LineInput, PromptBoxAndTextDrawnWithCursorErasedByBackspace) {
  clear_device();
  script_load_text("type W\nkey Backspace\nkey Enter\n");
  char answer[80];
  prompt_line(BLUE, LIGHTCYAN, "X", answer, 80);
  EXPECT_EQ(pixel(5, layout.bar_top + 2), LIGHTCYAN);
  // The cell of the W (x 18..25) holds only the cursor again.
  int blue = 0;
  for (int x = 26; x < 34; ++x)
    for (int y = layout.bar_top + 5; y < layout.bar_top + 13; ++y) blue += pixel(x, y) == BLUE;
  EXPECT_EQ(blue, 0);
}

TEST_F(LineInput, DestinationGetsTheDefaultExtensionAndAsksBeforeOverwriting) {
  write("OLD.DX", "old");
  script_load_text(
      "type REPORT\nkey Enter\n"          // new name, extension added
      "type old.dx\nkey Enter\ntype y\n"  // exists: Y keeps it
      "type OLD\nkey Enter\nkey Esc\n"    // exists: Esc cancels
      "type NODIR\\X.PRN\nkey Enter\ntype y\n"   // Y after another error asks again
      "key Esc\n");
  char answer[129];
  EXPECT_STREQ(ask_destination(answer, sizeof answer, "PRN"), "REPORT.PRN");
  EXPECT_TRUE(std::filesystem::exists(folder + "/REPORT.PRN"));
  EXPECT_STREQ(ask_destination(answer, sizeof answer, "DX"), "old.dx");
  EXPECT_EQ(std::filesystem::file_size(folder + "/OLD.DX"), 3u);   // not emptied by the prompt
  EXPECT_STREQ(ask_destination(answer, sizeof answer, "DX"), "ESC");
  EXPECT_STREQ(ask_destination(answer, sizeof answer, "PRN"), "ESC");
}

TEST_F(LineInput, DestinationTooLongForItsBufferIsRefused) {
  const std::string name(76, 'N');   // fits the editor; with ".PRN" it would not
  script_load_text(("type " + name + "\nkey Enter\ntype SHORT\nkey Enter\n").c_str());
  char answer[129];
  EXPECT_STREQ(ask_destination(answer, sizeof answer, "PRN"), "SHORT.PRN");
}
