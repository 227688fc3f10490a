// The modelled near heap: the program sizes its buffers from the free
// memory of a 64 KiB data heap, so the heap is modelled as a byte count.
// Blocks come from malloc; the model only keeps their sizes.
#include <cstdlib>
#include <cstring>

#include "platform/platform.h"

namespace {

constexpr unsigned DEFAULT_FREE = 60000;
constexpr unsigned HEAP_LIMIT = 65535;

struct alignas(16) BlockHeader {
  unsigned size;
};

bool initialised = false;
unsigned free_bytes = DEFAULT_FREE;

void init() {
  if (initialised) return;
  initialised = true;
  if (const char* text = getenv("TELVAN_FREE_HEAP")) {
    char* end = nullptr;
    unsigned long value = strtoul(text, &end, 10);
    if (end != text && *end == 0) free_bytes = value > HEAP_LIMIT ? HEAP_LIMIT : static_cast<unsigned>(value);
  }
}

}  // namespace

unsigned heap_free_bytes() {
  init();
  return free_bytes;
}

void* heap_alloc(unsigned bytes) {
  init();
  if (bytes > free_bytes) return nullptr;
  auto* header = static_cast<BlockHeader*>(malloc(sizeof(BlockHeader) + bytes));
  if (!header) return nullptr;
  header->size = bytes;
  free_bytes -= bytes;
  return header + 1;
}

void heap_release(void* block) {
  if (!block) return;
  init();
  BlockHeader* header = static_cast<BlockHeader*>(block) - 1;
  unsigned long total = static_cast<unsigned long>(free_bytes) + header->size;
  free_bytes = total > HEAP_LIMIT ? HEAP_LIMIT : static_cast<unsigned>(total);
  free(header);
}

void heap_set_free_bytes(unsigned bytes) {
  initialised = true;
  free_bytes = bytes > HEAP_LIMIT ? HEAP_LIMIT : bytes;
}
