// The keyboard table, one group of keys at a time.
#include <SDL.h>
#include <gtest/gtest.h>

#include "platform/platform.h"

namespace {

// Compares bios_key_word with tables of expected words, one row per key and one column per
// modifier state. In each word the high byte is a scan code or extended code and the low byte the
// character, while a whole word of 0 means the combination yields no key. The tests pass their
// rows to check, then add single assertions for lock keys and combined modifiers that the four
// columns can't express. No graphics or script is set up, as the lookup depends on its two
// arguments.
struct Row {
  int key;
  uint16_t normal, shift, ctrl, alt;
};

// Uses left Shift, right Ctrl and left Alt, so a row doesn't exercise the opposite sides. EXPECT
// rather than ASSERT lets the remaining rows run after a mismatch, and the key name in the message
// identifies the row.
void check(const Row* rows, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    const Row& r = rows[i];
    EXPECT_EQ(bios_key_word(r.key, 0), r.normal) << SDL_GetKeyName(r.key);
    EXPECT_EQ(bios_key_word(r.key, KMOD_LSHIFT), r.shift) << "Shift+" << SDL_GetKeyName(r.key);
    EXPECT_EQ(bios_key_word(r.key, KMOD_RCTRL), r.ctrl) << "Ctrl+" << SDL_GetKeyName(r.key);
    EXPECT_EQ(bios_key_word(r.key, KMOD_LALT), r.alt) << "Alt+" << SDL_GetKeyName(r.key);
  }
}

// Ctrl keeps the low five bits of the letter: 'a' is 0x61 and gives 0x01. Alt leaves the scan code
// with a zero character. Caps Lock and Shift cancel each other, so y comes out lower case again.
TEST(KeyTable, Letters) {
  const Row rows[] = {
      {SDLK_a, 0x1E61, 0x1E41, 0x1E01, 0x1E00}, {SDLK_c, 0x2E63, 0x2E43, 0x2E03, 0x2E00},
      {SDLK_m, 0x326D, 0x324D, 0x320D, 0x3200}, {SDLK_q, 0x1071, 0x1051, 0x1011, 0x1000},
      {SDLK_y, 0x1579, 0x1559, 0x1519, 0x1500}, {SDLK_z, 0x2C7A, 0x2C5A, 0x2C1A, 0x2C00},
  };
  check(rows, std::size(rows));
  EXPECT_EQ(bios_key_word(SDLK_y, KMOD_CAPS), 0x1559);
  EXPECT_EQ(bios_key_word(SDLK_y, KMOD_CAPS | KMOD_LSHIFT), 0x1579);
  EXPECT_EQ(bios_key_word(SDLK_1, KMOD_CAPS), 0x0231);   // Caps Lock leaves digits alone
}

TEST(KeyTable, DigitsAndPunctuation) {
  // Ctrl has a character for only some of these keys, such as 0x1E for 6; the zeros expect no
  // word. Alt with the digit row uses codes running from 0x78 for 1 to 0x81 for 0, not the keys'
  // own scan codes.
  const Row rows[] = {
      {SDLK_1, 0x0231, 0x0221, 0, 0x7800},          {SDLK_2, 0x0332, 0x0340, 0x0300, 0x7900},
      {SDLK_6, 0x0736, 0x075E, 0x071E, 0x7D00},     {SDLK_0, 0x0B30, 0x0B29, 0, 0x8100},
      {SDLK_MINUS, 0x0C2D, 0x0C5F, 0x0C1F, 0x8200}, {SDLK_EQUALS, 0x0D3D, 0x0D2B, 0, 0x8300},
      {SDLK_SLASH, 0x352F, 0x353F, 0, 0x3500},      {SDLK_BACKSLASH, 0x2B5C, 0x2B7C, 0x2B1C, 0x2B00},
      {SDLK_PERIOD, 0x342E, 0x343E, 0, 0x3400},     {SDLK_SEMICOLON, 0x273B, 0x273A, 0, 0x2700},
  };
  check(rows, std::size(rows));
}

TEST(KeyTable, FunctionKeysWithModifiers) {
  const Row rows[] = {
      {SDLK_F1, 0x3B00, 0x5400, 0x5E00, 0x6800}, {SDLK_F2, 0x3C00, 0x5500, 0x5F00, 0x6900},
      {SDLK_F9, 0x4300, 0x5C00, 0x6600, 0x7000}, {SDLK_F10, 0x4400, 0x5D00, 0x6700, 0x7100},
      {SDLK_F11, 0x8500, 0x8700, 0x8900, 0x8B00}, {SDLK_F12, 0x8600, 0x8800, 0x8A00, 0x8C00},
  };
  check(rows, std::size(rows));
  // Stops at F10 because the run breaks there: F10 is 0x3B00 + 0x900 = 0x4400, but F11 jumps to
  // 0x8500. SDLK_F1 + i relies on SDL numbering these keys consecutively.
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(bios_key_word(SDLK_F1 + i, 0), 0x3B00 + 0x100 * i);
    EXPECT_EQ(bios_key_word(SDLK_F1 + i, KMOD_RSHIFT), 0x5400 + 0x100 * i);
  }
}

// Shift with a cursor key gives the keypad digit word, on the grey block
// and on the keypad alike.
TEST(KeyTable, CursorKeysWithTheShiftRule) {
  // Up with Shift keeps scan code 0x48 and gains 0x38, the character '8'. Insert and Delete are
  // the exceptions here, with the same word with or without Shift.
  const Row rows[] = {
      {SDLK_UP, 0x4800, 0x4838, 0x8D00, 0x9800},     {SDLK_DOWN, 0x5000, 0x5032, 0x9100, 0xA000},
      {SDLK_LEFT, 0x4B00, 0x4B34, 0x7300, 0x9B00},   {SDLK_RIGHT, 0x4D00, 0x4D36, 0x7400, 0x9D00},
      {SDLK_HOME, 0x4700, 0x4737, 0x7700, 0x9700},   {SDLK_END, 0x4F00, 0x4F31, 0x7500, 0x9F00},
      {SDLK_PAGEUP, 0x4900, 0x4939, 0x8400, 0x9900}, {SDLK_PAGEDOWN, 0x5100, 0x5133, 0x7600, 0xA100},
      {SDLK_INSERT, 0x5200, 0x5200, 0x9200, 0xA200}, {SDLK_DELETE, 0x5300, 0x5300, 0x9300, 0xA300},
  };
  check(rows, std::size(rows));
}

TEST(KeyTable, KeypadAndGreyKeys) {
  // Alt with a keypad digit yields no word, unlike Alt with the grey cursor keys. Keypad Enter
  // matches the main Enter except under Alt, where it gives 0xA600 instead of 0x1C00.
  const Row rows[] = {
      {SDLK_KP_8, 0x4800, 0x4838, 0x8D00, 0},          {SDLK_KP_3, 0x5100, 0x5133, 0x7600, 0},
      {SDLK_KP_5, 0x4C00, 0x4C35, 0x8F00, 0},          {SDLK_KP_0, 0x5200, 0x5230, 0x9200, 0},
      {SDLK_KP_PLUS, 0x4E2B, 0x4E2B, 0x9000, 0x4E00},  {SDLK_KP_MINUS, 0x4A2D, 0x4A2D, 0x8E00, 0x4A00},
      {SDLK_KP_MULTIPLY, 0x372A, 0x372A, 0x9600, 0x3700}, {SDLK_KP_ENTER, 0x1C0D, 0x1C0D, 0x1C0A, 0xA600},
  };
  check(rows, std::size(rows));
  // Num Lock turns the keypad into digits, and Shift then back into cursor keys.
  EXPECT_EQ(bios_key_word(SDLK_KP_7, KMOD_NUM), 0x4737);
  EXPECT_EQ(bios_key_word(SDLK_KP_PERIOD, KMOD_NUM), 0x532E);
  EXPECT_EQ(bios_key_word(SDLK_KP_2, KMOD_NUM | KMOD_LSHIFT), 0x5000);
  // Num Lock affects the digits and the period, not the operator keys.
  EXPECT_EQ(bios_key_word(SDLK_KP_PLUS, KMOD_NUM), 0x4E2B);
}

TEST(KeyTable, ControlKeys) {
  // Shift+Tab has a zero character, which lets a program tell it from plain Tab; Space gives one
  // word in all four states.
  const Row rows[] = {
      {SDLK_RETURN, 0x1C0D, 0x1C0D, 0x1C0A, 0x1C00},   {SDLK_ESCAPE, 0x011B, 0x011B, 0x011B, 0x0100},
      {SDLK_BACKSPACE, 0x0E08, 0x0E08, 0x0E7F, 0x0E00}, {SDLK_TAB, 0x0F09, 0x0F00, 0x9400, 0xA500},
      {SDLK_SPACE, 0x3920, 0x3920, 0x3920, 0x3920},
  };
  check(rows, std::size(rows));
  EXPECT_EQ(bios_key_word(SDLK_LSHIFT, KMOD_LSHIFT), 0);   // modifiers alone give nothing
  EXPECT_EQ(bios_key_word(SDLK_PRINTSCREEN, 0), 0);
  EXPECT_EQ(bios_key_word(SDLK_c, KMOD_LCTRL | KMOD_LSHIFT), 0x2E03);   // Ctrl wins over Shift
  EXPECT_EQ(bios_key_word(SDLK_c, KMOD_LCTRL | KMOD_LALT), 0x2E00);     // Alt wins over both
}

}  // namespace
