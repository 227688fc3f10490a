#include "fuzz/fuzz_support.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <unistd.h>

#include "app/app.h"
#include "ui/ui.h"

namespace {

std::string scratch;
int waits_this_input = 0;
constexpr int MAX_WAITS_PER_INPUT = 2000;
constexpr uint16_t KEY_ESCAPE = 0x011B;

void answer_wait() {
  if (++waits_this_input > MAX_WAITS_PER_INPUT) {
    std::fprintf(stderr, "fuzz: the code under test waited for a key %d times for one input\n",
                 waits_this_input);
    std::abort();
  }
  script_push_key(KEY_ESCAPE);
}

void remove_scratch() {
  if (!scratch.empty()) {
    std::string command = "rm -rf '" + scratch + "'";
    if (std::system(command.c_str()) != 0) std::fprintf(stderr, "fuzz: could not remove %s\n", scratch.c_str());
  }
}

}  // namespace

void fuzz_start() {
  static bool started = false;
  if (started) return;
  started = true;
  setenv("TELVAN_VIDEO", "headless", 1);
  unsetenv("TELVAN_SCRIPT");
  unsetenv("TELVAN_FAIL_WRITE");
  const char* base = std::getenv("TMPDIR");
  std::string pattern = std::string(base && *base ? base : "/tmp") + "/telvan-fuzz-XXXXXX";
  std::string buffer = pattern;
  if (mkdtemp(buffer.data()) == nullptr) {
    std::perror("fuzz: mkdtemp");
    std::abort();
  }
  scratch = buffer;
  std::atexit(remove_scratch);
  platform_init();
  dos_set_drive_map(("C=" + scratch).c_str());
  dos_chdir("C:\\");
  graphics_open();
  compute_layout();
  // With the mouse the screens poll key and mouse in turn, and a waiting
  // screen is seen to wait at once (keys alone take a tenth of a second).
  start_mouse();
  platform_set_quit_handler(answer_wait);
  allocate_slots();
  std::strcpy(ws.home_dir, "C:");
}

void fuzz_begin_input() {
  fuzz_start();
  waits_this_input = 0;
  // A script that never runs out by itself makes the clock virtual, so
  // the pauses after refusals cost no time.
  script_load_text("wait 1\n");
  dos_fail_nth_write(0, DOS_ENOSPC);
  dos_set_drive(2);
  dos_chdir("C:\\");
  heap_set_free_bytes(60000);
  ws.n_open = 0;
  ws.range_high = 4400.0f;
  ws.range_low = 200.0f;
  ws.transmittance_mode = 1;
  ws.peak_tolerance = 25;
  for (int i = 0; i < MAX_SLOTS; ++i) source_path[i][0] = '\0';
}

void fuzz_write_file(const char* dos_path, const uint8_t* data, size_t size) {
  const int handle = dos_create(dos_path, FA_ARCH);
  if (handle < 0) {
    std::fprintf(stderr, "fuzz: cannot create %s: %s\n", dos_path, dos_error_text(dos_last_error()));
    std::abort();
  }
  if (size > 0 && dos_write(handle, data, static_cast<unsigned>(size)) != static_cast<int>(size)) std::abort();
  if (dos_close(handle) != 0) std::abort();
}

const char* fuzz_scratch_folder() { return scratch.c_str(); }
