// DLB libraries: the record reader (every record, one record at a
// position) and the index built from the records, on any bytes.
#include <cstring>

#include "fuzz/fuzz_support.h"
#include "library/library.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_begin_input();
  fuzz_write_file("C:\\F.DLB", data, size);
  read_library(4400, 200, 0, "C:\\F.DLB", 0, 0);
  // A position taken from the bytes themselves, as a stale index gives one.
  int32_t position = 0;
  if (size >= 4) std::memcpy(&position, data + size - 4, 4);
  read_library(4400, 200, 0, "C:\\F.DLB", position, 1);
  read_library(4400, 200, 0, "C:\\F.DLB", static_cast<int32_t>(size / 2), 1);
  const int index = dos_create("C:\\F.LDJ", FA_ARCH);
  if (index >= 0) {
    build_library_index("C:\\F.DLB", index);
    dos_close(index);
  }
  return 0;
}
