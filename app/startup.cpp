// From the command line to the command loop and back: the start-up in its
// fixed order, the graphics start that the external-program runner repeats,
// and the orderly exit.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "app/app.h"
#include "display/display.h"
#include "title_checksum.h"
#include "ui/ui.h"

namespace {

constexpr int HOME_DIR_LIMIT = 59;

[[noreturn]] void end_on_title_failure() {
  clear_device();
  show_status(LIGHTCYAN, RED, "ERROR: TITTLE SCREEN IS CORRUPTED");
  pause_seconds(3);
  graphics_close();
  platform_exit(0);
}

bool title_file_is_intact() {
  const int handle = dos_open("title.hlp", DOS_READ);
  if (handle < 0) return false;
  const int32_t length = dos_length(handle);
  dos_close(handle);
  return length == TITLE_LENGTH && title_checksum("title.hlp") == TITLE_CHECKSUM;
}

// The start-up directory becomes home_dir, without the backslash of a root
// directory. A directory the program cannot record ends the start-up with
// a clear message: nothing else could find the configuration or the help.
void record_home() {
  char cwd[128] = {};
  const bool got = dos_get_cwd(cwd, sizeof cwd) == 0;
  size_t n = got ? std::strlen(cwd) : 0;
  if (n > 0 && cwd[n - 1] == '\\') cwd[--n] = 0;
  if (!got || n == 0 || n > static_cast<size_t>(HOME_DIR_LIMIT)) {
    show_status(LIGHTCYAN, RED, "ERROR: THE START-UP DIRECTORY PATH IS TOO LONG");
    pause_seconds(3);
    graphics_close();
    console_write("TELVAN must be started in a directory whose DOS path has at most 59 characters.\n");
    platform_exit(1);
  }
  copy_string(cwd, ws.home_dir);
  ws.home_drive = static_cast<int16_t>(dos_get_drive());
}

// Every program on this home keeps its work files apart; when all the work
// folders are taken, this one says so and ends before writing any.
void claim_work_files() {
  if (claim_work_folder()) return;
  show_status(LIGHTCYAN, RED, "ERROR: THE HOME DIRECTORY IS IN USE BY TEN OTHER PROGRAMS");
  pause_seconds(3);
  graphics_close();
  console_write("TELVAN: the home directory is in use by ten other TELVAN programs. End one of them first.\n");
  platform_exit(1);
}

}  // namespace

void run_program_start() {
  // Closing the window or the end of an input script leaves the program
  // the same way as Ctrl+C.
  platform_set_quit_handler(shut_down);
  start_graphics();
  dos_set_critical_error_handler(critical_error_handler);
  compute_layout();
  plot_area.left_x = 0;
  plot_area.top_y = 0;
  plot_area.right_x = static_cast<int16_t>(layout.plot_right - layout.plot_left);
  plot_area.bottom_y = static_cast<int16_t>(layout.plot_bottom - layout.plot_top);
  start_mouse();
  record_home();
  claim_work_files();
  if (read_configuration() == -1) edit_configuration();
  if (!title_file_is_intact()) end_on_title_failure();
  text_window = {110, 100, static_cast<int16_t>(layout.max_x - 110),
                 static_cast<int16_t>(layout.max_y - 200), LIGHTBLUE, YELLOW};
  view_text_file("title.hlp", text_window);
  allocate_slots();
  run_command_loop();
}
