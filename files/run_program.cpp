// Running an external program from inside the graphics program. The
// command line is split into an argument vector and the program is started
// from that vector directly, never through a command interpreter, so a
// file name typed by the user can never turn into a command.
#include <cstdio>
#include <cstring>

#include "files/files.h"

int split_arguments(char (*arguments)[ARGUMENT_SIZE], const char* command_line) {
  int count = 0;
  int length = 0;
  for (const char* p = command_line;; ++p) {
    if (*p == ' ' || *p == 0) {
      if (count == MAX_ARGUMENTS) return -1;
      arguments[count][length] = 0;
      ++count;
      length = 0;
      if (*p == 0) return count;
      continue;
    }
    if (count == MAX_ARGUMENTS || length == ARGUMENT_SIZE - 1) return -1;
    arguments[count][length++] = *p;
  }
}

int run_program(int full_screen, const char* command_line) {
  auto* arguments =
      static_cast<char(*)[ARGUMENT_SIZE]>(heap_alloc(MAX_ARGUMENTS * ARGUMENT_SIZE));
  if (!arguments) {
    show_status(LIGHTCYAN, RED, "Not enough memory to allocate arguments");
    pause_seconds(2);
    return -1;
  }
  const int count = split_arguments(arguments, command_line);
  if (count < 0) {
    // More arguments, or longer ones, than the vector holds: refused rather
    // than cut, since a cut name would name another file.
    show_status(LIGHTCYAN, RED, "Command line too long: not run");
    pause_seconds(2);
    heap_release(arguments);
    return -1;
  }
  const char* argv[MAX_ARGUMENTS + 1] = {};
  for (int i = 0; i < count; ++i) argv[i] = arguments[i];
  argv[count] = nullptr;

  if (full_screen) graphics_close();
  // A program run beside the graphics screen cannot be seen; the last line
  // it wrote is taken in, and when it ends with an error code that line,
  // its own message, is what the status line shows.
  char said[ARGUMENT_SIZE * 2] = "";
  const int result = full_screen ? dos_spawn(argv) : dos_spawn_captured(argv, said, sizeof said);
  if (result > 0 && !full_screen) {
    if (said[0] == 0)
      std::snprintf(said, sizeof said, "%s ended with error code %d", argv[0], result);
    show_status(BLUE, LIGHTRED, said);
    pause_seconds(2);
  }
  if (result == -1) {
    const char* error = dos_error_text(dos_last_error());
    if (full_screen) {
      char message[160];
      std::snprintf(message, sizeof message, "\n%s", error);
      console_write(message);
    } else {
      show_status(LIGHTCYAN, RED, error);
      pause_seconds(1);
    }
  }
  if (full_screen) {
    console_write("\nPress any key to return to TELVAN\n\n");
    wait_key(false, BAR_EMPTY);
    start_graphics();
  }
  heap_release(arguments);
  return result;
}
