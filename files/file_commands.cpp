// The browser's file commands on the chosen entry: convert between the two
// spectrum formats (F10), make a directory (F7), edit a title (F4), delete
// (F8), copy (F5) and rename (F6). Each one tells the next listing which
// entry to highlight: the file it made or changed, where that still exists.
// Sections: helpers; conversion; the commands.
#include <cstdio>
#include <cstring>

#include "files/files.h"
#include "formats/formats.h"
#include "library/library.h"

namespace {

// ---------------------------------------------------------------------------
// Helpers
// ---------------------------------------------------------------------------

constexpr int COMMAND_LINE_SIZE = 84;

void refuse(const char* text) {
  show_status(BLUE, LIGHTRED, text);
  pause_seconds(1);
}

bool answered(const char* answer) { return std::strcmp(answer, "ESC") != 0; }

// The next listing highlights the file a path names (in the current
// folder; a file elsewhere is not listed and the first entry is).
void highlight(const char* path) {
  char name[PATH_SIZE + 1];
  std::snprintf(name, sizeof name, "%s", path);
  char base[PATH_SIZE + 1];
  const char* cut = name;
  for (const char* p = name; *p != 0; ++p)
    if (*p == '\\' || *p == '/' || *p == ':') cut = p + 1;
  std::snprintf(base, sizeof base, "%s", cut);
  highlight_in_next_list(base);
}

bool same_file(const char* a, const char* b) {
  char host_a[1024], host_b[1024];
  return dos_host_path(a, host_a, sizeof host_a) && dos_host_path(b, host_b, sizeof host_b) &&
         std::strcmp(host_a, host_b) == 0;
}

// The destination prompt leaves an empty file of a new name behind; when
// the command then fails, an empty file of that name goes again (a file
// with content is never removed here).
void remove_if_empty(const char* path) {
  const int handle = dos_open(path, DOS_READ);
  if (handle < 0) return;
  const int32_t length = dos_length(handle);
  dos_close(handle);
  if (length == 0) dos_delete(path);
}

// ---------------------------------------------------------------------------
// Conversion
// ---------------------------------------------------------------------------

enum class Source { NONE, SP, JCAMP };

Source conversion_source(const DosFind& found, const char* extension) {
  // Archive only: read-only, hidden and system files are not converted.
  if (found.attributes != FA_ARCH) return Source::NONE;
  if (std::strcmp(extension, "SP") == 0) return Source::SP;
  if (is_jcamp_extension(extension)) return Source::JCAMP;
  return Source::NONE;
}

// Runs the converter on the entry with the destination the user gives.
int convert(const DosFind& found, Source source) {
  const bool to_sp = source == Source::JCAMP;
  ask_destination(ws.text_scratch, sizeof ws.text_scratch, to_sp ? "SP" : "DX");
  if (!answered(ws.text_scratch)) return -1;
  const char* destination = ws.text_scratch;
  // The command line is split at blanks with no quoting: a name with a
  // blank would reach the converter as two arguments, another file.
  if (std::strchr(destination, ' ') != nullptr) {
    remove_if_empty(destination);
    refuse("A file name with blanks cannot be converted");
    return -1;
  }
  if (same_file(found.name, destination)) {
    refuse("Cannot convert a file onto itself");
    return -1;
  }
  char command_line[COMMAND_LINE_SIZE];
  const int n = std::snprintf(command_line, sizeof command_line, "%s\\%s %s %s", ws.home_dir,
                              to_sp ? "TVJ2S.EXE" : "TVS2J.EXE", found.name, destination);
  if (n < 0 || n >= COMMAND_LINE_SIZE) {
    // Cut, the line would name another file.
    remove_if_empty(destination);
    refuse("File name too long for the converter");
    return -1;
  }
  show_status(LIGHTRED, LIGHTCYAN, "Working, please wait...");
  const int result = run_program(0, command_line);
  if (result != 0) {
    remove_if_empty(destination);
    return result;
  }
  highlight(destination);
  return 0;
}

int conversion_dialog(const DosFind& found, Source source, KeyCode& key) {
  int result = -1;
  draw_key_bar(BLUE, LIGHTCYAN, 0, BAR_CONVERT.key_count, BAR_CONVERT);
  for (;;) {
    const KeyCode k = wait_key(false, BAR_CONVERT);
    if (k == KEY_ESC) break;
    if (k == KEY_F1) {
      std::snprintf(ws.text_scratch, sizeof ws.text_scratch, "%s\\CONVERT.HLP", ws.home_dir);
      view_text_file(ws.text_scratch, text_window);
      draw_key_bar(BLUE, LIGHTCYAN, 0, BAR_CONVERT.key_count, BAR_CONVERT);
      continue;
    }
    if ((k == KEY_F2 && source == Source::JCAMP) || (k == KEY_F3 && source == Source::SP)) {
      result = convert(found, source);
      if (result == -1 && !answered(ws.text_scratch)) return -1;
      break;
    }
    // F2 on a PE SP file, F3 on a JCAMP-DX file, any other key: ignored.
  }
  key = 0;
  return result;
}

// ---------------------------------------------------------------------------
// The commands
// ---------------------------------------------------------------------------

int make_directory() {
  prompt_line(BLUE, LIGHTCYAN, "New directory name: ", ws.text_scratch, sizeof ws.text_scratch);
  if (!answered(ws.text_scratch)) return -1;
  if (dos_mkdir(ws.text_scratch) != 0) {
    refuse(dos_error_text(dos_last_error()));
    return -1;
  }
  highlight(ws.text_scratch);
  return 0;
}

int edit_entry_title(const DosFind& found, KeyCode& key) {
  prompt_line(BLUE, LIGHTCYAN, "New comment: ", ws.text_scratch, sizeof ws.text_scratch);
  if (answered(ws.text_scratch))
    for (char* p = ws.text_scratch; *p != 0; ++p)
      if (*p >= 'a' && *p <= 'z') *p = static_cast<char>(*p - 'a' + 'A');
  const int result = edit_title(found.name, ws.text_scratch);
  if (result == -1) {
    show_status(RED, LIGHTCYAN, "Edit cancelled");
    pause_seconds(1);
  }
  highlight(found.name);
  key = 0;
  return result;
}

int delete_chosen(DosFind& found, KeyCode& key) {
  char name[sizeof found.name];
  std::memcpy(name, found.name, sizeof name);
  const int result = delete_entry(found);
  if (result != 0) highlight(name);   // kept, or the deletion failed
  key = 0;
  return result;
}

int copy_or_rename(const DosFind& found, KeyCode& key) {
  const bool rename = key == KEY_F6;
  key = 0;
  show_status(LIGHTRED, LIGHTCYAN, "Working, please wait...");
  char extension[16];
  get_extension(found.name, extension);
  ask_destination(ws.text_scratch, sizeof ws.text_scratch, extension);
  if (!answered(ws.text_scratch)) return -1;
  char destination[sizeof ws.text_scratch];
  std::snprintf(destination, sizeof destination, "%s", ws.text_scratch);
  if (same_file(found.name, destination)) {
    // The destination prompt found the file itself and the user said Y:
    // copying a file over itself would empty it.
    refuse(rename ? "Cannot rename a file onto itself" : "Cannot copy a file onto itself");
    highlight(found.name);
    return -1;
  }
  if (rename) {
    // On one drive the file is renamed in one step (over the destination
    // prompt's empty file, or the file the user agreed to replace).
    if (dos_replace(found.name, destination) == 0) {
      highlight(destination);
      return 0;
    }
    const int error = dos_last_error();
    if (error != DOS_ENOTSAME) {
      remove_if_empty(destination);
      std::snprintf(ws.text_scratch, sizeof ws.text_scratch, "Unable to rename file %s: %s",
                    found.name, dos_error_text(error));
      refuse(ws.text_scratch);
      highlight(found.name);
      return -1;
    }
  }
  // A copy, and for a rename to another drive the source deleted after it.
  if (copy_file(found.name, destination) != 0) {
    remove_if_empty(destination);
    highlight(found.name);
    return -1;
  }
  if (rename && dos_delete(found.name) != 0) {
    dos_delete(destination);
    std::snprintf(ws.text_scratch, sizeof ws.text_scratch, "Unable to rename file %s", found.name);
    refuse(ws.text_scratch);
    highlight(found.name);
    return -1;
  }
  highlight(destination);
  return 0;
}

}  // namespace

int run_file_command(DosFind& found, KeyCode& key) {
  text_window = TextWindow{110, 20, static_cast<int16_t>(layout.max_x - 110),
                           static_cast<int16_t>(layout.max_y - 100), YELLOW, BLUE};
  char extension[16];
  get_extension(found.name, extension);

  if (key == KEY_F10) {
    const Source source = conversion_source(found, extension);
    return source == Source::NONE ? -1 : conversion_dialog(found, source, key);
  }
  if (key == KEY_F7) return make_directory();
  if (key == KEY_F4) return edit_entry_title(found, key);
  if (key == KEY_F8) return delete_chosen(found, key);
  if (key == KEY_F5 || key == KEY_F6) return copy_or_rename(found, key);
  return -1;
}
