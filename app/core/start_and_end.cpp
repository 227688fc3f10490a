// Starting graphics (at start-up and again after an external program) and
// the orderly exit: back to the home drive and folder, graphics closed.
#include <cstdio>
#include <cstring>

#include "app/core/core.h"

void start_graphics() {
  const int result = graphics_open();
  if (result != GR_OK) {
    char message[160];
    std::snprintf(message, sizeof message, " Graphics System Error: %s\n",
                  graphics_error_text(result));
    console_write(message);
    platform_exit(1);
  }
}

void shut_down() {
  if (ws.home_dir[0] == 0) {   // asked to end before the home was recorded
    if (graphics_is_open()) graphics_close();
    platform_exit(0);
  }
  dos_set_drive(ws.home_drive);
  // A root home is recorded as the drive alone ("C:"); changing to "C:"
  // would keep that drive's current directory, so the root is named.
  char home[64];
  std::snprintf(home, sizeof home, std::strlen(ws.home_dir) == 2 ? "%s\\" : "%s", ws.home_dir);
  dos_chdir(home);
  if (graphics_is_open()) graphics_close();
  platform_exit(0);
}
