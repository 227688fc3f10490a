// Parsing of input scripts: one command a line, '#' comments, blank lines
// ignored. The key names map onto the keyboard table, so a scripted key
// gives exactly the word the real key would.
#include <array>
#include <SDL.h>

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <initializer_list>
#include <string>

#include "platform/platform.h"
#include "platform/script_internal.h"

namespace gfx {

namespace {

// Turns script text into a flat list of events, appended in the order in which they are to be
// delivered. The parser cuts the text into lines, picks a branch by the lowercased command word
// and leaves key names to script_key_word and typed text to typed_char_word. Both end in
// bios_key_word, the second by way of a table that key_of_char builds on its first call. One line
// may give several events, and a failing line ends the parse with the events pushed so far still
// in the list.
std::string lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

struct NamedKey {
  const char* name;
  int key;
};

// Names must be in lower case here, since script_key_word compares them with a lowercased name
// from which the modifier prefixes are already gone.
constexpr NamedKey NAMED_KEYS[] = {
    {"enter", SDLK_RETURN},   {"return", SDLK_RETURN},     {"esc", SDLK_ESCAPE},
    {"escape", SDLK_ESCAPE},  {"space", SDLK_SPACE},       {"backspace", SDLK_BACKSPACE},
    {"tab", SDLK_TAB},        {"up", SDLK_UP},             {"down", SDLK_DOWN},
    {"left", SDLK_LEFT},      {"right", SDLK_RIGHT},       {"home", SDLK_HOME},
    {"end", SDLK_END},        {"pgup", SDLK_PAGEUP},       {"pageup", SDLK_PAGEUP},
    {"pgdn", SDLK_PAGEDOWN},  {"pagedown", SDLK_PAGEDOWN}, {"ins", SDLK_INSERT},
    {"insert", SDLK_INSERT},  {"del", SDLK_DELETE},        {"delete", SDLK_DELETE},
    {"grayplus", SDLK_KP_PLUS}, {"greyplus", SDLK_KP_PLUS}, {"grayminus", SDLK_KP_MINUS},
    {"greyminus", SDLK_KP_MINUS}, {"graystar", SDLK_KP_MULTIPLY}, {"greystar", SDLK_KP_MULTIPLY},
    {"grayslash", SDLK_KP_DIVIDE}, {"greyslash", SDLK_KP_DIVIDE}, {"grayenter", SDLK_KP_ENTER},
    {"f1", SDLK_F1},   {"f2", SDLK_F2},   {"f3", SDLK_F3},   {"f4", SDLK_F4},
    {"f5", SDLK_F5},   {"f6", SDLK_F6},   {"f7", SDLK_F7},   {"f8", SDLK_F8},
    {"f9", SDLK_F9},   {"f10", SDLK_F10}, {"f11", SDLK_F11}, {"f12", SDLK_F12},
};

// The SDL key that carries a character: the first key that types it
// unshifted (letters, digits, punctuation), else the first that types it
// with Shift; 0 for none. Worked out once for every character: a script's
// "type" line may be thousands of characters long.
int key_of_char(unsigned char c, bool* needs_shift) {
  struct Carrier {
    int key = 0;
    bool shift = false;
  };
  static const std::array<Carrier, 256> carriers = [] {
    std::array<Carrier, 256> table{};
    // The unshifted pass has to come first: an entry that is already filled is never replaced, so
    // Shift is asked for only when no plain key gives the character.
    for (const int mods : {0, static_cast<int>(KMOD_LSHIFT)})
      for (int k = 32; k < 127; ++k) {
        // The low byte of a BIOS word is its character, which makes it the table index; a word of
        // 0 means that the combination gives nothing.
        const uint16_t word = bios_key_word(k, mods);
        Carrier& carrier = table[word & 0xFF];
        if (word != 0 && carrier.key == 0) carrier = {k, mods != 0};
      }
    return table;
  }();
  *needs_shift = carriers[c].shift;
  return carriers[c].key;
}

// Takes a whole decimal number from -32768 to 32767. Trailing text as in "12x" is refused, and
// *value is written only on success.
bool parse_int(std::string_view s, int* value) {
  if (s.empty()) return false;
  std::string text(s);
  char* end = nullptr;
  const long v = std::strtol(text.c_str(), &end, 10);
  if (*end != '\0' || v < -32768 || v > 32767) return false;
  *value = static_cast<int>(v);
  return true;
}

// The words are views into the caller's text, so they hold only as long as that text does.
std::vector<std::string_view> split_words(std::string_view s) {
  std::vector<std::string_view> words;
  size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
    const size_t start = i;
    while (i < s.size() && s[i] != ' ' && s[i] != '\t') ++i;
    if (i > start) words.push_back(s.substr(start, i - start));
  }
  return words;
}

// An empty name means the left button, which lets commands leave the button out; -1 marks an
// unknown name.
int button_named(std::string_view name) {
  const std::string n = lower(name);
  if (n.empty() || n == "left") return 0;
  if (n == "right") return 1;
  if (n == "middle") return 2;
  return -1;
}

}  // namespace

uint16_t typed_char_word(unsigned char c) {
  bool shift = false;
  const int key = key_of_char(c, &shift);
  return key ? bios_key_word(key, shift ? KMOD_LSHIFT : 0) : 0;
}

uint16_t script_key_word(std::string_view name) {
  // A single character is looked up before lowercasing, so "Y" asks for the shifted key and "y"
  // for the plain one.
  if (name.size() == 1) return typed_char_word(static_cast<unsigned char>(name[0]));
  std::string n = lower(name);
  if (n.size() > 2 && n[0] == '0' && n[1] == 'x') {
    // At most four digits after "0x", so the value fits 16 bits: "0x3B00" has six characters and
    // passes.
    if (n.size() > 6) return 0;
    char* end = nullptr;
    const unsigned long v = std::strtoul(n.c_str() + 2, &end, 16);
    return *end == '\0' ? static_cast<uint16_t>(v) : 0;
  }
  // Prefixes are peeled off in whatever order they come: "Ctrl+Shift+F1" leaves "f1" with both
  // modifier bits set.
  int mods = 0;
  for (;;) {
    if (n.rfind("shift+", 0) == 0) {
      mods |= KMOD_LSHIFT;
      n.erase(0, 6);
    } else if (n.rfind("ctrl+", 0) == 0) {
      mods |= KMOD_LCTRL;
      n.erase(0, 5);
    } else if (n.rfind("alt+", 0) == 0) {
      mods |= KMOD_LALT;
      n.erase(0, 4);
    } else {
      break;
    }
  }
  int key = 0;
  for (const NamedKey& k : NAMED_KEYS)
    if (n == k.name) key = k.key;
  // A lone character gets here only after a prefix was removed: "Ctrl+C" has become "c" with
  // KMOD_LCTRL, and the key that types "c" is then combined with Ctrl.
  if (!key && n.size() == 1 && mods != 0) {
    bool shift = false;
    key = key_of_char(static_cast<unsigned char>(std::tolower(static_cast<unsigned char>(n[0]))), &shift);
    if (shift) return 0;   // "Ctrl+!" and the like name no key
  }
  return key ? bios_key_word(key, mods) : 0;
}

bool script_parse(std::string_view text, std::vector<ScriptEvent>& events, std::string& error) {
  int line_number = 0;
  size_t pos = 0;
  while (pos <= text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(pos, end - pos);
    pos = end + 1;
    // Blank and comment lines are counted too, so that the number in an error matches the line in
    // the script.
    ++line_number;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    size_t first = line.find_first_not_of(" \t");
    if (first == std::string_view::npos || line[first] == '#') {
      if (end == text.size()) break;
      continue;
    }
    line.remove_prefix(first);
    const size_t command_end = std::min(line.find_first_of(" \t"), line.size());
    const std::string command = lower(line.substr(0, command_end));
    std::string_view rest = line.substr(command_end);
    // Further blanks stay in rest, because "type" sends them as keys: "type", two blanks and "ab"
    // gives a space, a and b.
    if (!rest.empty()) rest.remove_prefix(1);   // the one separating blank
    const auto args = split_words(rest);
    auto fail = [&](const std::string& what) {
      error = "line " + std::to_string(line_number) + ": " + what;
      return false;
    };
    auto numbers = [&](size_t from, size_t count, int* out) {
      for (size_t i = 0; i < count; ++i)
        if (from + i >= args.size() || !parse_int(args[from + i], &out[i])) return false;
      return true;
    };
    // Each push_back stores a copy, so a branch can change this one event and push it again.
    ScriptEvent event{};
    event.line = line_number;
    if (command == "key") {
      if (args.empty()) return fail("key needs a key name");
      // Names before a bad one on the same line are already pushed and stay: "key up foo" keeps Up
      // and then fails.
      for (std::string_view name : args) {
        const uint16_t word = script_key_word(name);
        if (!word) return fail("unknown key name \"" + std::string(name) + "\"");
        event.kind = ScriptEvent::KEY;
        event.word = word;
        events.push_back(event);
      }
    } else if (command == "type") {
      for (char c : rest) {
        const uint16_t word = typed_char_word(static_cast<unsigned char>(c));
        if (!word) return fail(std::string("cannot type the character \"") + c + "\"");
        event.kind = ScriptEvent::KEY;
        event.word = word;
        events.push_back(event);
      }
    } else if (command == "move") {
      int xy[2];
      if (args.size() != 2 || !numbers(0, 2, xy)) return fail("move needs X Y");
      event.kind = ScriptEvent::MOUSE;
      event.mouse = {{MouseAction::MOVE, xy[0], xy[1], 0}};
      events.push_back(event);
    } else if (command == "press" || command == "release") {
      const int button = button_named(args.empty() ? "" : args[0]);
      if (button < 0 || args.size() > 1) return fail(command + " takes left, right or middle");
      event.kind = ScriptEvent::MOUSE;
      event.mouse = {{command == "press" ? MouseAction::PRESS : MouseAction::RELEASE, 0, 0, button}};
      events.push_back(event);
    } else if (command == "click" || command == "dclick") {
      int xy[2];
      if (args.size() < 2 || args.size() > 3 || !numbers(0, 2, xy)) return fail(command + " needs X Y");
      const int button = button_named(args.size() == 3 ? args[2] : "");
      // args[2] exists whenever this fails, since without a third word the button is 0 and passes
      // both tests.
      if (button < 0 || (command == "dclick" && button != 0)) return fail("unknown button \"" + std::string(args[2]) + "\"");
      event.kind = ScriptEvent::MOUSE;
      event.mouse = {{MouseAction::MOVE, xy[0], xy[1], 0}};
      // The move and all the clicks share one event, so a single mouse read takes them together:
      // three actions for click, five for dclick.
      for (int n = command == "dclick" ? 2 : 1; n > 0; --n) {
        event.mouse.push_back({MouseAction::PRESS, 0, 0, button});
        event.mouse.push_back({MouseAction::RELEASE, 0, 0, button});
      }
      events.push_back(event);
    } else if (command == "drag") {
      int p[4];
      if (args.size() != 4 || !numbers(0, 4, p)) return fail("drag needs X1 Y1 X2 Y2");
      event.kind = ScriptEvent::MOUSE;
      event.mouse = {{MouseAction::MOVE, p[0], p[1], 0}, {MouseAction::PRESS, 0, 0, 0}};
      events.push_back(event);
      // The reads after the press see the button held at the start point
      // once, then the pointer on its way, then the release at the end.
      event.continuation = true;
      // An event without actions still uses up one mouse read when delivered, which is how the
      // button is seen held at the start point.
      event.mouse.clear();
      events.push_back(event);
      constexpr int STEPS = 4;
      for (int i = 1; i <= STEPS; ++i) {
        // Multiplying before dividing keeps the steps even, and step 4 lands exactly on the end:
        // from x 10 to 50 the moves go to 20, 30, 40 and 50.
        event.mouse = {{MouseAction::MOVE, p[0] + (p[2] - p[0]) * i / STEPS, p[1] + (p[3] - p[1]) * i / STEPS, 0}};
        events.push_back(event);
      }
      event.mouse = {{MouseAction::RELEASE, 0, 0, 0}};
      events.push_back(event);
    } else if (command == "wait") {
      char* stop = nullptr;
      const std::string number = args.size() == 1 ? std::string(args[0]) : std::string();
      const double seconds = std::strtod(number.c_str(), &stop);
      // The negated comparison also refuses NaN, and the upper limit refuses infinity and keeps
      // the rounding to milliseconds in range; "0.25" becomes 250. An empty number needs its own
      // test because strtod would stop at its terminator as if all were read.
      if (number.empty() || *stop != '\0' || !(seconds >= 0) || seconds > 1e6) return fail("wait needs SECONDS");
      event.kind = ScriptEvent::WAIT;
      event.ms = static_cast<int64_t>(std::llround(seconds * 1000));
      events.push_back(event);
    } else if (command == "png") {
      // The path comes from rest, not args, so blanks inside it survive; only those at its ends
      // are cut.
      std::string_view path = rest;
      while (!path.empty() && (path.back() == ' ' || path.back() == '\t')) path.remove_suffix(1);
      while (!path.empty() && (path.front() == ' ' || path.front() == '\t')) path.remove_prefix(1);
      if (path.empty()) return fail("png needs a PATH");
      event.kind = ScriptEvent::PNG;
      event.path = std::string(path);
      events.push_back(event);
    } else {
      // Quotes the command as it was written, not its lowercased form.
      return fail("unknown command \"" + std::string(line.substr(0, command_end)) + "\"");
    }
    if (end == text.size()) break;
  }
  return true;
}

}  // namespace gfx
