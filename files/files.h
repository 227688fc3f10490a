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

char* browse_files(char* name_buffer, char* mode_string, int find_attribute, const KeyBar& bar);
int build_listing(char* mode_string);
int list_drives(uint8_t* entry_block);
void fill_directory_entry(uint8_t* entry_block, int index);
void fill_library_entry(uint8_t* entry_block, int index);
void fill_spectrum_entry(uint8_t* entry_block, int index, const DosFind& found, int comment_flag);

// ---------------------------------------------------------------------------
// File commands and external programs
// ---------------------------------------------------------------------------

constexpr int MAX_ARGUMENTS = 10;
constexpr int ARGUMENT_SIZE = 80;

// The browser's F4-F8 and F10 on the chosen entry (the commands arrive
// later; until then it does nothing and answers -1).
int run_file_command(DosFind& found, KeyCode& key);
int run_program(int full_screen, const char* command_line);
int split_arguments(char (*arguments)[ARGUMENT_SIZE], const char* command_line);
