// A slot is a view of its source: whenever the range or the ordinate mode
// changes, it is read again through the loader its source calls for.
#include "app/app.h"
#include "display/display.h"
#include "formats/formats.h"
#include "library/library.h"

void reload_slot(int i) {
  const char* path = source_path[i];
  if (path == nullptr) return;
  const int16_t high = static_cast<int16_t>(ws.range_high);
  const int16_t low = static_cast<int16_t>(ws.range_low);
  if (is_spectrum_file(path)) load_spectrum_file(high, low, i, path, ws.slots[i]);
  if (is_library_file(path)) read_library(high, low, i, path, library_entry[i], 1);
  if (is_computed_result(path)) rescale_computed(high, low, i, path, ws.slots[i]);
}
