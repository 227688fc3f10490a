/*
 * Builds a three-record library through the library's own writers and keeps the time word its
 * directory entry shows, for stamps to carry. The build runs on first demand, and a stamp request
 * triggers it too. A failing step aborts the process.
 */
#include "fuzz/library_fixture.h"

#include <cstdlib>
#include <cstring>

#include "fuzz/fuzz_support.h"
#include "library/library.h"

namespace {

uint16_t library_time = 0;

void write_library() {
  const int handle = dos_create("C:\\F.DLB", FA_ARCH);
  if (handle < 0 || write_library_header(handle) != 0) std::abort();
  const char* const names[3] = {"ACETON", "BENZOL", "CARBON"};
  const char* const comments[3] = {"ACETONE, LIQUID FILM", "BENZENE", "CARBON TETRACHLORIDE"};
  uint8_t ordinates[120];
  for (int r = 0; r < 3; ++r) {
    // The remainder is 0 to 254, so ordinates stay within 1..255: for r = 2, i = 34 gives 251 and
    // i = 35 wraps to 1.
    for (int i = 0; i < 120; ++i) ordinates[i] = static_cast<uint8_t>(1 + (i * (r + 3) + r * 40) % 255);
    LibraryRecordContents record{};
    std::memcpy(record.name, names[r], 6);
    record.name[6] = '\0';
    record.first_wavenumber = 4000;
    record.last_wavenumber = 400;
    record.comment = comments[r];
    record.ordinates = ordinates;
    record.point_count = 120;
    if (write_library_record(handle, record) != 0) std::abort();
  }
  if (dos_close(handle) != 0) std::abort();
  // The time is read only after the close, once the file is complete.
  DosFind found{};
  if (dos_find_first("C:\\F.DLB", 0, &found) != 0) std::abort();
  dos_find_close(&found);
  library_time = found.time;
}

}  // namespace

uint16_t fuzz_fixed_library() {
  static bool written = false;
  if (!written) {
    write_library();
    written = true;
  }
  return library_time;
}

void fuzz_matching_stamp(int16_t count) {
  IndexStamp stamp{fuzz_fixed_library(), count};
  fuzz_write_file("C:\\F.LCJ", reinterpret_cast<const uint8_t*>(&stamp), sizeof stamp);
}
