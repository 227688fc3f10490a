// TVSETUP.EXE: the configuration editor of TELVAN. Started with the DOS path
// of TELVAN.CNF as its only argument; shows the values in force, asks for
// each with the current value as the default, refuses values that make no
// sense, and writes the three little-endian 16-bit words (high limit, low
// limit, peak tolerance). The new file is written beside the old one and
// checked before it takes the old one's place, so a failed write never
// leaves a broken configuration.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/platform.h"

namespace {

struct Configuration {
  int high = 4400;
  int low = 200;
  int tolerance = 25;
};

constexpr int MAX_WAVENUMBER = 32767;

void say(const char* format, int a = 0, int b = 0) {
  char text[256];
  std::snprintf(text, sizeof text, format, a, b);
  console_write(text);
}

Configuration read_file(const char* path) {
  Configuration c;
  const int handle = dos_open(path, DOS_READ);
  if (handle < 0) return c;
  uint8_t bytes[6] = {};
  int got = 0;
  for (int r; got < 6 && (r = dos_read(handle, bytes + got, static_cast<unsigned>(6 - got))) > 0;)
    got += r;
  dos_close(handle);
  auto word = [&](int at) { return static_cast<int16_t>(bytes[at] | (bytes[at + 1] << 8)); };
  if (got >= 4) {
    c.high = word(0);
    c.low = word(2);
  }
  if (got >= 6) c.tolerance = word(4);
  return c;
}

// A whole number, optionally signed, with blanks around it; false for
// anything else.
bool parse_int(const char* text, long& value) {
  while (*text == ' ' || *text == '\t') ++text;
  char* end = nullptr;
  value = std::strtol(text, &end, 10);
  if (end == text) return false;
  while (*end == ' ' || *end == '\t') ++end;
  return *end == 0;
}

enum class Answer { kept, changed, end_of_input };

// Asks until the answer is empty (keep value) or a number inside
// [minimum, maximum]; refusals name the rule that was broken.
Answer ask(const char* question, int& value, int minimum, int maximum, const char* below_message,
           const char* above_message) {
  for (;;) {
    say(question, value);
    char line[128];
    if (console_read_line(line, sizeof line) < 0) return Answer::end_of_input;
    long number = 0;
    const char* p = line;
    while (*p == ' ' || *p == '\t') ++p;
    if (*p == 0) return Answer::kept;
    if (!parse_int(line, number)) {
      console_write("  Please type a whole number, or just Enter to keep the value.\n");
      continue;
    }
    if (number < minimum) {
      say(below_message, minimum, maximum);
      continue;
    }
    if (number > maximum) {
      say(above_message, maximum);
      continue;
    }
    value = static_cast<int>(number);
    return Answer::changed;
  }
}

bool write_words(const char* path, const Configuration& c) {
  const uint8_t bytes[6] = {
      static_cast<uint8_t>(c.high & 0xFF), static_cast<uint8_t>((c.high >> 8) & 0xFF),
      static_cast<uint8_t>(c.low & 0xFF), static_cast<uint8_t>((c.low >> 8) & 0xFF),
      static_cast<uint8_t>(c.tolerance & 0xFF), static_cast<uint8_t>((c.tolerance >> 8) & 0xFF)};
  const int handle = dos_create(path, FA_ARCH);
  if (handle < 0) return false;
  bool ok = dos_write(handle, bytes, sizeof bytes) == static_cast<int>(sizeof bytes);
  if (dos_close(handle) != 0) ok = false;
  if (!ok) return false;
  // Read it back: what is on the disk is what counts.
  const Configuration back = read_file(path);
  return back.high == c.high && back.low == c.low && back.tolerance == c.tolerance;
}

// The name beside path with the last part replaced by TELVAN.$$$.
void temporary_name(const char* path, char* out, int size) {
  const char* slash = std::strrchr(path, '\\');
  const char* colon = std::strrchr(path, ':');
  const char* cut = slash && (!colon || slash > colon) ? slash + 1 : colon ? colon + 1 : path;
  std::snprintf(out, static_cast<size_t>(size), "%.*sTELVAN.$$$", static_cast<int>(cut - path), path);
}

}  // namespace

int main(int argc, char** argv) {
  platform_init();
  if (argc != 2) {
    console_write("usage: TVSETUP path-of-TELVAN.CNF\n");
    return 2;
  }
  const char* path = argv[1];
  Configuration c = read_file(path);

  console_write("\nTELVAN configuration\n====================\n\n");
  say("Displayed range: %d to %d cm-1\n", c.high, c.low);
  say("Peak tolerance of the search: %d cm-1\n\n", c.tolerance);
  console_write("Press Enter to keep a value.\n\n");

  Answer answer = Answer::kept;
  for (bool range_ok = false; !range_ok;) {
    answer = ask("High limit of the displayed range, cm-1 [%d]: ", c.high, 1, MAX_WAVENUMBER,
                 "  The high limit must be at least %d cm-1.\n",
                 "  The high limit can be at most %d cm-1.\n");
    if (answer == Answer::end_of_input) break;
    answer = ask("Low limit of the displayed range, cm-1 [%d]: ", c.low, 0, MAX_WAVENUMBER,
                 "  Wavenumbers cannot be negative (the lowest is %d).\n",
                 "  The low limit can be at most %d cm-1.\n");
    if (answer == Answer::end_of_input) break;
    range_ok = c.high > c.low;
    if (!range_ok) say("  The high limit (%d) must be above the low limit (%d). Please try again.\n", c.high, c.low);
  }
  if (answer != Answer::end_of_input)
    answer = ask("Peak tolerance of the search, cm-1 [%d]: ", c.tolerance, 1, 1000,
                 "  The tolerance must be at least %d cm-1.\n",
                 "  The tolerance can be at most %d cm-1.\n");
  if (answer == Answer::end_of_input) {
    console_write("\nInput ended: the configuration is left as it was.\n");
    return 1;
  }

  char temporary[160];
  temporary_name(path, temporary, sizeof temporary);
  if (!write_words(temporary, c)) {
    dos_delete(temporary);
    say("\nCannot write the configuration: ");
    console_write(dos_error_text(dos_last_error()));
    console_write(". The old configuration is kept.\n");
    return 1;
  }
  dos_delete(path);
  if (dos_rename(temporary, path) != 0) {
    console_write("\nCannot put the new configuration in place: ");
    console_write(dos_error_text(dos_last_error()));
    console_write(". It is kept as ");
    console_write(temporary);
    console_write(".\n");
    return 1;
  }
  say("\nSaved: displayed range %d to %d cm-1, ", c.high, c.low);
  say("peak tolerance %d cm-1.\n", c.tolerance);
  return 0;
}
