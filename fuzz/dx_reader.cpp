// JCAMP-DX files: the type check and the reader, on any bytes.
#include "formats/formats.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_begin_input();
  fuzz_write_file("C:\\F.DX", data, size);
  char text[TITLE_SIZE + 60] = {};
  check_dx_file("C:\\F.DX", text);
  read_dx_file(4400, 200, 0, "C:\\F.DX", ws.slots[0]);
  read_dx_file(1510, 1490, 0, "C:\\F.DX", ws.slots[0]);
  return 0;
}
