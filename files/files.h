// Files: the file browser, the file commands and the runner for external
// programs.
#pragma once

#include <cstdint>

#include "app/file_ops/file_ops.h"
#include "ui/ui.h"

// ---------------------------------------------------------------------------
// File browser
// ---------------------------------------------------------------------------

constexpr uint8_t KIND_DRIVE = 1;
constexpr uint8_t KIND_CURRENT_DRIVE = 2;
constexpr uint8_t KIND_DIRECTORY = 4;
constexpr uint8_t KIND_LIBRARY = 5;
constexpr uint8_t KIND_PE = 6;
constexpr uint8_t KIND_JCAMP = 7;
constexpr uint8_t KIND_NO_COMMENT = 8;
constexpr uint8_t KIND_OTHER = 10;

constexpr char LIST_BY_TYPE = 2;
constexpr char LIST_BY_COMMENT = 3;

// The find record of the entry chosen last (the file commands use it).
extern DosFind browser_found;

// The file browser until a spectrum or library entry is loaded into slot
// n_open or Esc is pressed; returns name_buffer (PATH_SIZE bytes), which
// holds the loaded name or "ESC". mode_string: 23 bytes, the listing's
// order ("*.*", or the order bytes LIST_BY_TYPE / LIST_BY_COMMENT).
char* browse_files(char* name_buffer, char* mode_string, int find_attribute, const KeyBar& bar);
// Writes the listing of the drives and the current directory to the work
// folder's MENU.MDJ, sorted; returns its entry count, 0 when it could not
// be written (the status line says why).
int build_listing(char* mode_string);
// One entry per drive into entry_block (26 IndexEntry records); returns
// how many.
int list_drives(uint8_t* entry_block);
// Each fills in the kind and description of entry `index` of entry_block
// (IndexEntry records, at least index + 1), whose name is already there.
void fill_directory_entry(uint8_t* entry_block, int index);
void fill_library_entry(uint8_t* entry_block, int index);
void fill_spectrum_entry(uint8_t* entry_block, int index, const DosFind& found, int comment_flag);

// ---------------------------------------------------------------------------
// File commands and external programs
// ---------------------------------------------------------------------------

constexpr int MAX_ARGUMENTS = 10;
constexpr int ARGUMENT_SIZE = 80;

// The browser's F4-F8 and F10 on the chosen entry: the command's result, 0
// done, -1 refused, cancelled or failed (the status line says why), or for
// F8 delete_entry's. key may be reset to 0.
int run_file_command(DosFind& found, KeyCode& key);
// Runs the external program of command_line (its path first) and waits
// for it; returns its exit code, or -1 when it could not be started or the
// line does not split into arguments.
int run_program(int full_screen, const char* command_line);
// Splits command_line at blanks into arguments (MAX_ARGUMENTS texts of
// ARGUMENT_SIZE bytes); returns their count, or -1 when there are more or
// longer ones than that holds.
int split_arguments(char (*arguments)[ARGUMENT_SIZE], const char* command_line);
