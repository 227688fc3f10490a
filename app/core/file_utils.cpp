// File routines the readers and the library code share: line readers,
// buffer sizes that leave a reserve of free memory, and pauses.
// Sections: line readers; memory; pauses.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/core/core.h"

// ---------------------------------------------------------------------------
// Line readers
// ---------------------------------------------------------------------------

int read_text_line(int handle, char* buffer, int max) {
  int kept = 0;
  // Once max bytes are kept the loop ends without reading on, so the rest of a long line is left
  // for the next call.
  while (kept < max) {
    const int c = dos_read_byte(handle);
    if (c < 0 || c == '\n') break;
    // Carriage returns, tabs and bytes above 0x7E are dropped without using up room.
    if (c >= 0x20 && c <= 0x7E) buffer[kept++] = static_cast<char>(c);
  }
  buffer[kept] = 0;
  return kept > 0 ? kept : -1;
}

char* read_number_line(int handle, double& value, char* buffer) {
  read_text_line(handle, buffer, NUMBER_LINE_SIZE);
  // The buffer is terminated even when nothing was kept, so an empty line converts to 0.0.
  value = std::strtod(buffer, nullptr);
  return buffer;
}

int32_t offset_after_lines(int handle, int count) {
  dos_seek(handle, 0, DOS_SEEK_SET);
  for (int seen = 0; seen < count;) {
    const int c = dos_read_byte(handle);
    if (c < 0) break;
    if (c == '\n') ++seen;
  }
  return dos_tell(handle);
}

// ---------------------------------------------------------------------------
// Memory
// ---------------------------------------------------------------------------

int memory_budget(int32_t wanted, int32_t size) {
  if (size <= 0) return -1;
  const int32_t free_bytes = static_cast<int32_t>(heap_free_bytes());
  int32_t n = free_bytes / size;
  if (wanted < n) n = wanted;
  for (;;) {
    // Stepping down before the test keeps the result below both wanted and free_bytes / size. With
    // 5000 bytes free and size 100, wanted 20 gives 19, wanted 60 starts from 50 and ends at 40,
    // and wanted 1 gives -1.
    --n;
    if (n <= 0) return -1;
    if (free_bytes - n * size >= HEAP_RESERVE) return static_cast<int>(n);
  }
}

// ---------------------------------------------------------------------------
// Pauses
// ---------------------------------------------------------------------------

void pause_seconds(int seconds) {
  display_present();
  delay_ms(static_cast<unsigned>(seconds) * 1000u);
}
