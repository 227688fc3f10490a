// The language of scripted input: any text through the parser and the key
// names, which must answer and never crash.
#include <string>
#include <string_view>
#include <vector>

#include "platform/script_internal.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::vector<gfx::ScriptEvent> events;
  std::string error;
  gfx::script_parse(text, events, error);
  gfx::script_key_word(text.substr(0, 40));
  return 0;
}
