// The file browser: lists drives and the current directory through the
// list screen, walks directories and drives, opens a library as the list of
// its spectra, and loads the chosen spectrum into slot n_open.
#include <cctype>
#include <cmath>
#include <cstring>

#include "files/files.h"
#include "formats/formats.h"
#include "library/library.h"

DosFind browser_found;

namespace {

constexpr int MODE_STRING_SIZE = 23;

int16_t whole_high() { return static_cast<int16_t>(std::trunc(ws.range_high)); }
int16_t whole_low() { return static_cast<int16_t>(std::trunc(ws.range_low)); }

// "A:" exactly: the entry of a drive without a volume label.
bool is_drive_name(const char* name) {
  return std::isalpha(static_cast<unsigned char>(name[0])) && name[1] == ':' && name[2] == '\0';
}

// Drive entries (with or without their label) are not looked up.
bool look_up(const char* name, int attributes, DosFind& found) {
  if (std::isalpha(static_cast<unsigned char>(name[0])) && name[1] == ':' &&
      (name[2] == '\0' || name[2] == ' '))
    return false;
  if (dos_find_first(name, attributes, &found) != 0) return false;
  dos_find_close(&found);
  return true;
}

void change_drive(const char* name) {
  int kept_drive = dos_get_drive();
  char kept_directory[81] = {};
  dos_get_cwd(kept_directory, sizeof kept_directory);
  int drive = std::toupper(static_cast<unsigned char>(name[0])) - 'A';
  dos_set_drive(drive);
  char root[4] = {name[0], ':', '\\', '\0'};
  dos_chdir(root);
  char probe[8] = {name[0], ':', '\\', 'n', 'u', 'l', '\0'};
  int handle = dos_open(probe, DOS_READ);
  if (handle < 0) {
    dos_set_drive(kept_drive);
    dos_chdir(kept_directory);
    return;
  }
  dos_close(handle);
}

// The library contents screen. true when the chosen entry was loaded. After
// a maintenance command the screen opens anew (the index rechecked) with
// the highlight where it was.
bool browse_library(char* library_name) {
  int32_t highlight = 0;
  for (;;) {
    int32_t entry_position = 0;
    int32_t index_position = 0;
    KeyCode key = 0;
    show_index_list(library_listing, ws.text_scratch, entry_position, index_position, key,
                    library_name, 2, BAR_LIBRARY, highlight);
    if (key == KEY_ESC) return false;
    if (key == KEY_ENTER) {
      if (ws.n_open >= MAX_SLOTS) return false;
      int loaded = load_library_entry(whole_high(), whole_low(), ws.n_open, library_name,
                                      entry_position, ws.text_scratch);
      if (loaded == -2) continue;  // the index was out of date: shown again, rebuilt
      return loaded == 0;
    }
    highlight = run_library_command(key, library_name, entry_position, index_position);
  }
}

}  // namespace

char* browse_files(char* name_buffer, char* mode_string, int find_attribute, const KeyBar& bar) {
  char kept_mode[MODE_STRING_SIZE];
  std::memcpy(kept_mode, mode_string, MODE_STRING_SIZE - 1);
  kept_mode[MODE_STRING_SIZE - 1] = '\0';

  for (;;) {
    int32_t entry_position = 0;
    int32_t index_position = 0;
    KeyCode key = 0;
    show_index_list(build_listing, name_buffer, entry_position, index_position, key, mode_string,
                    2, bar);
    bool found = look_up(name_buffer, find_attribute, browser_found);
    std::strcpy(mode_string, kept_mode);

    if (key == KEY_ESC) {
      std::strcpy(name_buffer, "ESC");
      return name_buffer;
    }
    if (key == KEY_ALT_F9 || key == KEY_F9) {
      mode_string[0] = key == KEY_ALT_F9 ? LIST_BY_TYPE : LIST_BY_COMMENT;
      mode_string[1] = '\0';
      continue;
    }
    if (key == KEY_F7) run_file_command(browser_found, key);
    if ((key == KEY_F4 || key == KEY_F5 || key == KEY_F6 || key == KEY_F8 || key == KEY_F10) && found)
      run_file_command(browser_found, key);
    if (key != KEY_ENTER) continue;

    bool directory = found && (browser_found.attributes & FA_DIREC) != 0;
    if (!directory && is_spectrum_file(name_buffer)) {
      if (ws.n_open < MAX_SLOTS &&
          load_spectrum_file(whole_high(), whole_low(), ws.n_open, name_buffer,
                             ws.slots[ws.n_open]) == 0)
        return name_buffer;
      continue;  // the reader has said why
    }
    if (!directory && is_library_file(name_buffer)) {
      if (browse_library(name_buffer)) return name_buffer;
      continue;
    }
    if (directory || std::strcmp(name_buffer, "..") == 0)
      dos_chdir(name_buffer);
    else if (is_drive_name(name_buffer))
      change_drive(name_buffer);
  }
}
