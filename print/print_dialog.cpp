// The print dialog: F2/F4 print a Chart/Plain page into a file of the home
// folder, F3/F5 to the printer, Esc ends it. A print file is written beside
// its name and renamed into place only when it is whole, so a full disk
// leaves no half-written print under the name the user gave.
#include <cstdio>
#include <cstring>

#include "print/print.h"
#include "ui/ui.h"

namespace {

constexpr int ANSWER_SIZE = 120;

void report(const char* message) {
  show_status(BLUE, LIGHTRED, message);
  pause_seconds(2);
}

// A refusal or a lost job the printer side has words for: shown until a
// key is pressed, as a printer fault is.
void report_printer_problem() {
  if (const char* problem = printer_take_problem()) {
    show_status(BLUE, LIGHTRED, problem);
    bios_read_key();
  }
}

// The work file of the print, in this program's work folder (on the home's
// drive, so that the finished print is renamed into place).
void work_name(char* out, int size, const char* name) {
  const char* work = std::strcmp(name, "PRINTING.$$$") == 0 ? "PRINTIN2.$$$" : "PRINTING.$$$";
  std::snprintf(out, static_cast<size_t>(size), "%s\\%s", work_folder(), work);
}

// The print takes its name only when it is whole. An earlier file under
// the name steps aside until then and comes back when the print cannot
// take its place, so that a failure never costs the user that file; the
// prompt's empty file simply goes.
bool put_in_place(const char* work, const char* path) {
  char aside[80];
  std::snprintf(aside, sizeof aside, "%s\\PRINTOLD.$$$", work_folder());
  int handle = dos_open(path, DOS_READ);
  const bool had = handle >= 0 && dos_length(handle) > 0;
  if (handle >= 0) dos_close(handle);
  if (!had && handle >= 0 && dos_delete(path) != 0) return false;
  if (had) {
    dos_delete(aside);
    if (dos_rename(path, aside) != 0) return false;
  }
  if (dos_rename(work, path) != 0) {
    const int error = dos_last_error();
    if (had) dos_rename(aside, path);
    dos_set_last_error(error);
    return false;
  }
  if (had) dos_delete(aside);
  return true;
}

// An empty file that the destination prompt left under the name goes
// again when no print takes its place; a file of the user's stays.
void drop_if_empty(const char* path) {
  const int handle = dos_open(path, DOS_READ);
  if (handle < 0) return;
  const int32_t length = dos_length(handle);
  dos_close(handle);
  if (length == 0) dos_delete(path);
}

void print_to_file(const char* name, ChartStyle style) {
  char path[ANSWER_SIZE + 64], work[80], message[ANSWER_SIZE + 120];
  std::snprintf(path, sizeof path, "%s\\%s", ws.home_dir, name);
  work_name(work, sizeof work, name);
  const int handle = dos_create(work, FA_ARCH);
  if (handle < 0) {
    std::snprintf(message, sizeof message, "Cannot create the print file %s: %s", name,
                  dos_error_text(dos_last_error()));
    drop_if_empty(path);
    report(message);
    return;
  }
  int result = print_page(handle, style);
  int error = dos_last_error();
  if (dos_close(handle) != 0 && result == 0) {
    result = -1;
    error = dos_last_error();
  }
  if (result == 0 && !put_in_place(work, path)) {
    // The whole print is in the work file; say where.
    std::snprintf(message, sizeof message, "Cannot rename %s to %s: %s", work, name,
                  dos_error_text(dos_last_error()));
    drop_if_empty(path);
    report(message);
    return;
  }
  if (result != 0) {
    dos_delete(work);
    drop_if_empty(path);
    std::snprintf(message, sizeof message, "Cannot write the print file %s: %s", name, dos_error_text(error));
    report(message);
  }
}

// The blank probe first: a printer that cannot take it prints nothing.
void print_to_printer(ChartStyle style) {
  const int printer = dos_open("PRN", DOS_WRITE);
  if (printer < 0) {
    report_printer_problem();
    return;
  }
  if (dos_write(printer, " ", 1) != 1) {
    dos_close(printer);
    report_printer_problem();
    return;
  }
  const int result = print_page(printer, style);
  dos_close(printer);
  if (result != 0 || printer_send_job() != 0) report_printer_problem();
}

}  // namespace

void print_dialog() {
  KeyBar bar = BAR_PRINT;
  draw_key_bar(BLUE, LIGHTCYAN, 0, bar.key_count, bar);
  char answer[ANSWER_SIZE];
  for (;;) {
    const KeyCode key = wait_key(false, bar);
    if (key == KEY_ESC) return;
    if (key != KEY_F2 && key != KEY_F3 && key != KEY_F4 && key != KEY_F5) {
      draw_key_bar(BLUE, LIGHTCYAN, 0, bar.key_count, bar);
      continue;
    }
    const ChartStyle style = key == KEY_F2 || key == KEY_F3 ? ChartStyle::Chart : ChartStyle::Plain;
    const bool to_file = key == KEY_F2 || key == KEY_F4;
    if (to_file) {
      ask_destination(answer, ANSWER_SIZE, "PRN", ws.home_dir);
      if (std::strcmp(answer, "ESC") == 0) return;
    }
    show_status(LIGHTRED, LIGHTCYAN, "Printing, please wait...");
    if (to_file) {
      print_to_file(answer, style);
    } else {
      print_to_printer(style);
    }
    draw_key_bar(BLUE, LIGHTCYAN, 0, bar.key_count, bar);
  }
}
