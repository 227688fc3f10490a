// Library stamps (.LCJ): any bytes as the stamp of a good library and its
// index, once as they come and once with the library's own time word, so
// that the count behind it is reached too.
#include <cstring>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "fuzz/library_fixture.h"
#include "library/library.h"

namespace {

void check_once(const uint8_t* data, size_t size) {
  fuzz_write_file("C:\\F.LCJ", data, size);
  const int index = dos_create("C:\\F.LDJ", FA_ARCH);
  if (index < 0) return;
  build_library_index("C:\\F.DLB", index);
  dos_close(index);
  refresh_library_index("C:\\F.DLB");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_begin_input();
  const uint16_t time = fuzz_fixed_library();
  check_once(data, size);
  std::vector<uint8_t> timed(data, data + size);
  if (timed.size() >= 2) {
    std::memcpy(timed.data(), &time, 2);
    check_once(timed.data(), timed.size());
  }
  return 0;
}
