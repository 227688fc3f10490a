// TVSETUP.EXE: the configuration editor of TELVAN. Started with the DOS path
// of TELVAN.CNF as its only argument; shows the values in force, asks for
// each with the current value as the default, refuses values that make no
// sense, and writes the three little-endian 16-bit words (high limit, low
// limit, peak tolerance). The new file is written beside the old one and
// checked before it takes the old one's place, so a failed write never
// leaves a broken configuration.
#include <cstdio>
#include <cstdlib>
#include <cctype>
#include <cstring>

#include "platform/platform.h"
#include "tools/tvsetup/configuration_file.h"

namespace {

void say(const char* format, int a = 0, int b = 0) {
  char text[256];
  std::snprintf(text, sizeof text, format, a, b);
  console_write(text);
}

// DOS keeps these names for its devices in every folder: a configuration
// written under one of them could never be read back as a file.
bool is_device_name(const char* path) {
  const char* last = path;
  for (const char* p = path; *p; ++p)
    if (*p == '\\' || *p == '/' || *p == ':') last = p + 1;
  char base[9] = {};
  int n = 0;
  while (last[n] && last[n] != '.' && n < 8) {
    base[n] = static_cast<char>(std::toupper(static_cast<unsigned char>(last[n])));
    ++n;
  }
  if (last[n] && last[n] != '.') return false;
  static const char* const devices[] = {"CON", "PRN", "AUX", "NUL", "CLOCK$", "COM1", "COM2",
                                        "COM3", "COM4", "LPT1", "LPT2", "LPT3"};
  for (const char* device : devices)
    if (std::strcmp(base, device) == 0) return true;
  return false;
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

// Shown for an answer of "?" (F1 in TELVAN's text screen types it).
void show_help() {
  console_write("\n  THE CONFIGURATION EDITOR\n"
                "  Type a new value and Enter, or just Enter to keep the value\n"
                "  in brackets.\n");
  say("  Displayed range: the part of every spectrum TELVAN loads and\n"
      "  shows, from the high limit down to the low limit, in cm-1\n"
      "  (high limit %d to %d, above the low limit).\n",
      MIN_HIGH_LIMIT, MAX_WAVENUMBER);
  say("  Peak tolerance: how far apart, in cm-1, a peak of a spectrum\n"
      "  and one of the reference may be for the search to pair them\n"
      "  (%d to %d).\n",
      MIN_TOLERANCE, MAX_TOLERANCE);
  console_write("  F1 or ?   this help\n"
                "  Ctrl+Z    stop; the configuration is kept\n\n");
}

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
    if (p[0] == '?' && (p[1] == 0 || p[1] == ' ')) {
      show_help();
      continue;
    }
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

// The name beside path with the last part replaced by name.
void temporary_name(const char* path, char* out, int size, const char* name) {
  const char* slash = std::strrchr(path, '\\');
  const char* colon = std::strrchr(path, ':');
  const char* cut = slash && (!colon || slash > colon) ? slash + 1 : colon ? colon + 1 : path;
  std::snprintf(out, static_cast<size_t>(size), "%.*s%s", static_cast<int>(cut - path), path, name);
}

// Says why the configuration could not be saved; the work file goes.
int give_up(const char* what, const char* temporary) {
  const int error = dos_last_error();
  dos_delete(temporary);
  console_write("\n");
  console_write(what);
  console_write(": ");
  console_write(dos_error_text(error));
  console_write(". The old configuration is kept.\n");
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  platform_init();
  if (argc != 2) {
    console_write("usage: TVSETUP path-of-TELVAN.CNF\n");
    return 2;
  }
  const char* path = argv[1];
  if (is_device_name(path)) {
    console_write("TVSETUP: ");
    console_write(path);
    console_write(" is the name of a device, not of a file. Nothing was written.\n");
    return 2;
  }
  bool replaced = false;
  Configuration c = usable_configuration(read_configuration_file(path), replaced);

  console_write("\nTELVAN configuration\n====================\n\n");
  say("Displayed range: %d to %d cm-1\n", c.high, c.low);
  say("Peak tolerance of the search: %d cm-1\n\n", c.tolerance);
  if (replaced)
    console_write("Values of the file that cannot be right were replaced by the defaults.\n");
  console_write("Press Enter to keep a value, F1 (or ?) for help.\n\n");

  Answer answer = Answer::kept;
  for (bool range_ok = false; !range_ok;) {
    answer = ask("High limit of the displayed range, cm-1 [%d]: ", c.high, MIN_HIGH_LIMIT, MAX_WAVENUMBER,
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
    answer = ask("Peak tolerance of the search, cm-1 [%d]: ", c.tolerance, MIN_TOLERANCE, MAX_TOLERANCE,
                 "  The tolerance must be at least %d cm-1.\n",
                 "  The tolerance can be at most %d cm-1.\n");
  if (answer == Answer::end_of_input) {
    console_write("\nInput ended: the configuration is left as it was.\n");
    return 1;
  }

  char temporary[160];
  temporary_name(path, temporary, sizeof temporary, "TELVAN.$$$");
  if (!write_configuration_file(temporary, c)) return give_up("Cannot write the configuration", temporary);
  // One rename puts the new file in place: TELVAN.CNF holds the whole old
  // configuration or the whole new one at every moment, never none.
  if (dos_replace(temporary, path) != 0)
    return give_up("Cannot put the new configuration in place", temporary);
  say("\nSaved: displayed range %d to %d cm-1, ", c.high, c.low);
  say("peak tolerance %d cm-1.\n", c.tolerance);
  return 0;
}
