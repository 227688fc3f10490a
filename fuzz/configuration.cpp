// TELVAN.CNF: any bytes as the configuration, read by the program and by
// the configuration editor. Whatever the bytes, the program ends with a
// range it can draw and a tolerance it can search with, and the editor
// offers only values it would accept when typed.
#include <cstdio>
#include <cstdlib>

#include "app/app.h"
#include "fuzz/fuzz_support.h"
#include "tools/tvsetup/configuration_file.h"

namespace {

void fail(const char* what, int a, int b) {
  std::fprintf(stderr, "fuzz: %s (%d, %d)\n", what, a, b);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_begin_input();
  fuzz_write_file("C:\\TELVAN.CNF", data, size);
  read_configuration();
  const int high = static_cast<int>(ws.range_high);
  const int low = static_cast<int>(ws.range_low);
  if (!(high > low && low >= 0)) fail("the program keeps a range it cannot draw", high, low);
  if (ws.peak_tolerance < 1) fail("the program keeps a tolerance it cannot search with", ws.peak_tolerance, 0);

  bool replaced = false;
  const Configuration c = usable_configuration(read_configuration_file("C:\\TELVAN.CNF"), replaced);
  if (!configuration_acceptable(c)) fail("the editor keeps a value it would refuse when typed", c.high, c.low);
  return 0;
}
