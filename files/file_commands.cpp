// The browser's file commands on the chosen entry. They arrive with their
// own work; until then the keys do nothing.
#include "files/files.h"

int run_file_command(DosFind& found, KeyCode& key) {
  (void)found;
  (void)key;
  return -1;
}
