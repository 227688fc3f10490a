// Inside the workspace command loop: one pass over the command table, the
// key reading with its page changes, and the drawing helpers the commands
// share. The loop itself (run_command_loop) is in app.h; this is for the
// loop's own files and its tests.
#pragma once

#include "app/app.h"
#include "ui/ui.h"

// What a pass over the command table leaves: a new pending key for the next
// pass, or nothing, so that the next key is read.
enum class PassEnd { NEXT_KEY, PENDING_KEY };

// Runs the commands for `key` in the order of the table; on PENDING_KEY,
// `key` holds the key for the next pass (F10 after a command that redraws).
PassEnd run_command_pass(KeyCode& key);

// Waits for a key of the workspace; Gray + turns the key-bar page over and
// waits again.
KeyCode read_workspace_key();
// Turns the workspace key bar to its next page and draws it.
void next_key_bar_page();
void draw_workspace_key_bar();
const KeyBar& workspace_key_bar();

// The active spectrum's title in the title box, in its colour.
void show_active_title();
// F4 / Shift+F4: makes the next or previous slot the active one.
void switch_active(bool forward);
// Shift+F3: hides or shows the active spectrum; true when it is now hidden.
bool toggle_hidden();
// F3: only the active spectrum is drawn.
void show_active_only();
