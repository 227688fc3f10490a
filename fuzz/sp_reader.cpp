// PE SP files: the type check and the reader, on any bytes.
#include "formats/formats.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_begin_input();
  fuzz_write_file("C:\\F.SP", data, size);
  char text[TITLE_SIZE + 60] = {};
  check_sp_file("C:\\F.SP", text);
  read_sp_file(4400, 200, 0, "C:\\F.SP", ws.slots[0]);
  // A narrow window reaches the reader's windowing arithmetic.
  read_sp_file(1510, 1490, 0, "C:\\F.SP", ws.slots[0]);
  return 0;
}
