// Inside the workspace command loop: one pass over the command table, the
// key reading with its page changes, and the drawing helpers the commands
// share. The loop itself (run_command_loop) is in app.h; this is for the
// loop's own files and its tests.
#pragma once

#include "app/app.h"
#include "display/display.h"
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
