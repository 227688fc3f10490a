// TELVAN: an interactive infrared spectroscopy program. It reads no
// arguments; it runs in its home folder (the launcher changes there).
#include "app/app.h"

int main() {
  platform_init();
  run_program_start();
}
