// TELVAN.CNF and its editor, the title screen's checksum, and the handler
// of DOS critical errors.
#include <cstdio>
#include <cstring>

#include "app/app.h"
#include "files/files.h"
#include "ui/ui.h"

const char* const CRITICAL_ERROR_TEXTS[16] = {
    "Write protect",     "Unknown unit",       "Drive not ready",      "Unknown command",
    "Data error (CRC)",  "Bad request",        "Seek error",           "Unknown media type",
    "Sector not found",  "Printer out of paper", "Write fault",        "Read fault",
    "General failure",   "Reserved",           "Reserved",             "Invalid disk change"};

namespace {

constexpr float DEFAULT_RANGE_HIGH = 4400.0f;
constexpr float DEFAULT_RANGE_LOW = 200.0f;
constexpr int16_t DEFAULT_TOLERANCE = 25;
constexpr int16_t MAX_TOLERANCE = 1000;   // as the configuration editor allows

void report_refused(const char* message) {
  if (graphics_is_open()) {
    show_status(BLUE, LIGHTRED, message);
    pause_seconds(2);
  } else {
    console_write(message);
    console_write("\n");
  }
}

// A range the plot cannot draw (inverted, empty or below zero) or a
// tolerance the search cannot use is refused with a word and replaced by
// the default, as the configuration editor would refuse it typed.
void take_range(int16_t high, int16_t low) {
  if (high > low && low >= 0) {
    ws.range_high = static_cast<float>(high);
    ws.range_low = static_cast<float>(low);
    return;
  }
  ws.range_high = DEFAULT_RANGE_HIGH;
  ws.range_low = DEFAULT_RANGE_LOW;
  char message[128];
  std::snprintf(message, sizeof message, "TELVAN.CNF: %d to %d cm-1 is no range. Using %d to %d cm-1",
                high, low, static_cast<int>(DEFAULT_RANGE_HIGH), static_cast<int>(DEFAULT_RANGE_LOW));
  report_refused(message);
}

void take_tolerance(int16_t tolerance) {
  if (tolerance >= 1 && tolerance <= MAX_TOLERANCE) {
    ws.peak_tolerance = tolerance;
    return;
  }
  ws.peak_tolerance = DEFAULT_TOLERANCE;
  char message[128];
  std::snprintf(message, sizeof message, "TELVAN.CNF: peak tolerance %d cm-1 is refused. Using %d cm-1",
                tolerance, DEFAULT_TOLERANCE);
  report_refused(message);
}

}  // namespace

int read_configuration() {
  std::snprintf(ws.text_scratch, sizeof ws.text_scratch, "%s\\TELVAN.CNF", ws.home_dir);
  DosFind found = {};
  const bool existed = dos_find_first(ws.text_scratch, 0, &found) == 0;
  if (existed) dos_find_close(&found);
  // A missing file is left behind empty, for the editor to fill.
  const int handle = existed ? dos_open(ws.text_scratch, DOS_READ) : dos_create(ws.text_scratch, FA_ARCH);
  if (handle >= 0) {
    uint8_t bytes[6] = {};
    int got = 0;
    for (int r; got < 6 && (r = dos_read(handle, bytes + got, static_cast<unsigned>(6 - got))) > 0;)
      got += r;
    auto word = [&](int at) { return static_cast<int16_t>(bytes[at] | (bytes[at + 1] << 8)); };
    // A file too short to hold both limits keeps the range in force.
    dos_close(handle);
    if (got >= 4) take_range(word(0), word(2));
    if (got >= 6) take_tolerance(word(4));
  }
  return existed ? 0 : -1;
}

void edit_configuration() {
  const int n = std::snprintf(ws.text_scratch, sizeof ws.text_scratch, "%s\\TVSETUP.EXE %s\\TELVAN.CNF",
                              ws.home_dir, ws.home_dir);
  if (n < 0 || n >= static_cast<int>(sizeof ws.text_scratch)) {
    // A cut command line would name the wrong file.
    show_status(LIGHTCYAN, RED, "Home directory path too long to run TVSETUP.EXE");
    pause_seconds(2);
  } else {
    run_program(1, ws.text_scratch);
  }
  read_configuration();
}

uint32_t title_checksum(const char* path) {
  const int handle = dos_open(path, DOS_READ);
  if (handle < 0) return 0;
  uint32_t sum = 0;
  for (;;) {
    int c = dos_read_byte(handle);
    if (c < 0) break;
    if (c == 0x0D) {
      // Text mode drops the carriage return and takes the next byte as it is.
      c = dos_read_byte(handle);
      if (c < 0) break;
    } else if (c == 0x1A) {
      break;
    }
    sum += static_cast<uint32_t>(c);
  }
  dos_close(handle);
  return sum;
}

// Runs inside the failing DOS call: status line and one console key only.
void critical_error_handler(int error_code, int device_word) {
  char message[80];
  if (device_word & 0x8000) {
    std::snprintf(message, sizeof message, "WATCH, DUDE! Device error. Press any key to continue");
  } else {
    const int code = error_code & 0xFF;
    std::snprintf(message, sizeof message, "WATCH, DUDE. %s in drive %c. Press any key to continue",
                  code < 16 ? CRITICAL_ERROR_TEXTS[code] : "General failure",
                  'A' + (device_word & 0xFF));
  }
  if (graphics_is_open()) {
    show_status(BLUE, LIGHTRED, message);
  } else {
    console_write(message);
    console_write("\n");
  }
  bios_read_key();
}
