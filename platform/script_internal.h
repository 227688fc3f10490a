// The input script: its parsed form and the pieces the platform's own tests
// look at.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace gfx {

struct MouseAction {
  enum Op { MOVE, PRESS, RELEASE } op;
  int x = 0, y = 0;
  int button = 0;   // 0 left, 1 right, 2 middle
};

struct ScriptEvent {
  enum Kind { KEY, MOUSE, WAIT, PNG } kind;
  int line = 0;
  uint16_t word = 0;                // KEY
  std::vector<MouseAction> mouse;   // MOUSE: applied together at one mouse read
  bool continuation = false;        // MOUSE: the rest of a drag, taken by any mouse read
  int64_t ms = 0;                   // WAIT
  std::string path;                 // PNG
};

// Parses a script; stops at the first error (events before it are kept,
// error holds "line N: ..."). Returns false on an error.
bool script_parse(std::string_view text, std::vector<ScriptEvent>& events, std::string& error);
// The BIOS word of a key name ("F1", "Shift+Up", "Ctrl+C", "y", "0x3B00"),
// case-insensitive; 0 when the name is unknown.
uint16_t script_key_word(std::string_view name);
// The word a typed character gives (its key, with Shift when needed); 0 if none.
uint16_t typed_char_word(unsigned char c);

void script_load_file(const char* path);
// True while the script side (a loaded script, or headless without one)
// supplies the input.
bool script_engaged();
// Pending events (tests).
size_t script_pending_count();

}  // namespace gfx
