// Delivery of a loaded script as the program polls.
//
// Keys are taken by key tests and reads like typed-ahead keys (a long
// operation's key test sees them). Everything else waits until the program
// is idle at a poll (see input_poll): a mouse event waits for a mouse read
// of a waiting program (the rest of a drag is taken by any mouse read), a
// `wait` advances the virtual clock by one step, a `png` is written once
// every earlier event is consumed and the program waits again, and an
// exhausted script calls the quit handler.
#include <cstdio>
#include <deque>
#include <string>

#include "platform/display_internal.h"
#include "platform/internal.h"
#include "platform/platform.h"
#include "platform/script_internal.h"

namespace gfx {

namespace {

std::deque<ScriptEvent> pending;
bool loaded = false;
// After a wait the next key test answers "no key", so that the program's
// idle timer gets to look at the advanced clock before the next key.
bool hold_keys = false;

void apply_mouse(const ScriptEvent& event) {
  for (const MouseAction& a : event.mouse) {
    if (a.op == MouseAction::MOVE) mouse_script_move(a.x, a.y);
    else mouse_script_button(a.button, a.op == MouseAction::PRESS);
  }
}

void load(std::string_view text, const char* origin) {
  std::vector<ScriptEvent> events;
  std::string error;
  if (!script_parse(text, events, error))
    std::fprintf(stderr, "TELVAN: input script %s, %s; the script ends there\n", origin, error.c_str());
  pending.assign(events.begin(), events.end());
  loaded = true;
  hold_keys = false;
}

}  // namespace

bool script_engaged() { return loaded || video_kind() == Video::HEADLESS; }
size_t script_pending_count() { return pending.size(); }

void script_load_file(const char* path) {
  std::string text;
  if (std::FILE* f = std::fopen(path, "rb")) {
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
    std::fclose(f);
  } else {
    std::fprintf(stderr, "TELVAN: cannot read the input script %s\n", path);
  }
  load(text, path);
}

void script_step(Poll kind, Idle idle) {
  if (!script_engaged()) return;
  for (;;) {
    if (pending.empty()) {
      if (idle != Idle::NO) call_quit_handler();
      return;
    }
    ScriptEvent& front = pending.front();
    switch (front.kind) {
      case ScriptEvent::KEY:
        return;
      case ScriptEvent::PNG:
        if (idle == Idle::NO) return;
        if (!display_save_png(front.path.c_str()))
          std::fprintf(stderr, "TELVAN: input script line %d: cannot write %s\n", front.line, front.path.c_str());
        pending.pop_front();
        continue;
      case ScriptEvent::WAIT:
        if (idle == Idle::NO) return;
        clock_advance_ms(front.ms);
        pending.pop_front();
        hold_keys = true;
        return;
      case ScriptEvent::MOUSE:
        if ((kind == Poll::MOUSE_READ && (idle != Idle::NO || front.continuation)) || idle == Idle::KEYS_ONLY) {
          apply_mouse(front);
          pending.pop_front();
        }
        return;
    }
  }
}

bool script_key_ready() {
  if (hold_keys) {
    hold_keys = false;
    return false;
  }
  return !pending.empty() && pending.front().kind == ScriptEvent::KEY;
}

bool script_front_is_key() { return !pending.empty() && pending.front().kind == ScriptEvent::KEY; }

uint16_t script_take_key() {
  const uint16_t word = pending.front().word;
  pending.pop_front();
  return word;
}

void script_append_key(uint16_t word) {
  ScriptEvent event{};
  event.kind = ScriptEvent::KEY;
  event.word = word;
  pending.push_back(event);
}

}  // namespace gfx

using namespace gfx;

void script_load_text(const char* text) {
  platform_init();
  load(text ? text : "", "text");
}

bool script_active() { return loaded; }

void script_push_key(uint16_t word) {
  platform_init();
  if (script_engaged()) script_append_key(word);
  else key_queue_push(word);
}
