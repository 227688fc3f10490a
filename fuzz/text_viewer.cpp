// Help screens and the match list: any bytes as a text file in the viewer,
// in a help window and in the match-list window, paged with the keys the
// first byte chooses.
#include <initializer_list>

#include "fuzz/fuzz_support.h"
#include "ui/ui.h"

namespace {

constexpr KeyCode PAGING_KEYS[8] = {KEY_DOWN, KEY_UP, KEY_PGDN, KEY_PGUP,
                                    KEY_END,  KEY_HOME, KEY_RIGHT, KEY_DOWN};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_begin_input();
  const unsigned choice = size > 0 ? data[0] : 0;
  fuzz_write_file("C:\\F.HLP", data, size);
  const TextWindow help{110, 20, 530, 380, 14, 1};
  const TextWindow matches{110, 100, 530, 280, 1, 14};
  for (const TextWindow& window : {help, matches}) {
    for (int k = 0; k < 4; ++k) script_push_key(PAGING_KEYS[(choice >> (2 * k)) & 7]);
    script_push_key(KEY_PGDN);
    script_push_key(KEY_END);
    view_text_file("C:\\F.HLP", window);
  }
  return 0;
}
