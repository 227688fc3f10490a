// Start-up of the layer (environment read once), the quit hook and the
// orderly end of the process.
#include <SDL.h>

#include <cstdio>
#include <cstdlib>

#include "platform/display_internal.h"
#include "platform/internal.h"
#include "platform/platform.h"
#include "platform/script_internal.h"

namespace {

bool initialised = false;

void default_quit() { platform_exit(0); }
QuitHandler quit_handler = default_quit;

}  // namespace

namespace gfx {

bool quit_requested = false;

void call_quit_handler() {
  if (quit_handler) quit_handler();
}

}  // namespace gfx

void platform_init() {
  if (initialised) return;
  initialised = true;
  dos_init_from_environment();
  if (const char* path = std::getenv("TELVAN_SCRIPT"); path && *path) gfx::script_load_file(path);
}

void platform_set_quit_handler(QuitHandler handler) { quit_handler = handler ? handler : default_quit; }

void platform_exit(int code) {
  printer_end_job();
  std::fflush(stdout);
  gfx::window_close();
  std::exit(code);
}
