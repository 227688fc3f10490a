// Library index files (.LDJ): any bytes as the index of a good library,
// with a stamp that vouches for them, through the contents screen (which
// previews the records the entries point at) and through the index sort
// (on one input in 32).
#include "fuzz/fuzz_support.h"
#include "fuzz/library_fixture.h"
#include "library/library.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_begin_input();
  fuzz_fixed_library();
  fuzz_write_file("C:\\F.LDJ", data, size);
  fuzz_matching_stamp(static_cast<int16_t>(size / INDEX_ENTRY_SIZE));

  char source[PATH_SIZE] = "C:\\F.DLB";
  char result[PATH_SIZE + 60] = {};
  int32_t entry_position = 0;
  int32_t index_position = 0;
  KeyCode key = 0;
  show_index_list(library_listing, result, entry_position, index_position, key, source, 2, BAR_LIBRARY);

  // The sort writes a bucket file for every leading byte of the keys, and
  // each file it opens lists the folder of them again: nine tenths of the
  // time went there. It runs on one input in 32, picked by the length
  // (which most mutations change, so sorting inputs do not take over), by
  // the name or by the comment as the first byte says.
  if (size % 32 == 0) {
    const int key_offset = size > 0 && data[0] % 2 != 0 ? 20 : 0;
    const int output = dos_create("C:\\SORTED.LDJ", FA_ARCH);
    if (output >= 0) {
      sort_index_file("C:\\F.LDJ", output, INDEX_ENTRY_SIZE, key_offset, key_offset == 0 ? 13 : 21);
      dos_close(output);
    }
  }
  return 0;
}
