// The thumbnail preview of the list screens: the highlighted spectrum file
// or library entry is loaded into the first free slot and drawn in a small
// white box beside the list until the next key.
#include <cmath>
#include <cstring>
#include <vector>

#include "display/display.h"
#include "formats/formats.h"
#include "library/library.h"
#include "library/library_records.h"

namespace {

struct Box {
  int left, top, right, bottom;
};

Box thumbnail_box(int position) {
  int half = layout.list_capacity / 2;
  int max_x = layout.max_x;
  int max_y = layout.max_y;
  Box box{};
  if (position < half) {
    box.left = max_x / 2 - 20;
    box.top = position * (max_y - 105) / half + 5;
  } else {
    box.left = max_x / 2 - 210;
    box.top = (position - half) * (max_y - 105) / half + 5;
  }
  box.right = box.left + 210;
  box.bottom = box.top + 85;
  return box;
}

// Loads the entry into slot c. false when there is nothing to preview.
bool load_preview(const char* source, int c, const char* name, int32_t entry_position) {
  if (c < 0 || c >= MAX_SLOTS) return false;
  int attributes = dos_get_attributes(name);
  if (attributes >= 0 && (attributes & FA_DIREC) != 0) return false;
  char source_extension[16];
  get_extension(source, source_extension);
  bool library = std::strcmp(source_extension, "DLB") == 0;
  bool spectrum = is_spectrum_file(name) != 0;
  if (!spectrum && !library) return false;
  if (library && source[0] == '*') return false;
  int16_t high = static_cast<int16_t>(std::trunc(ws.range_high));
  int16_t low = static_cast<int16_t>(std::trunc(ws.range_low));
  if (spectrum) return load_spectrum_file(high, low, c, name, ws.slots[c]) == 0;
  // An entry whose record is not there (an index out of date) shows no
  // other spectrum in its place.
  if (!record_carries_name(source, entry_position, name)) return false;
  return read_library(high, low, c, source, entry_position, 1) != -1;
}

}  // namespace

KeyCode preview_item(const char* source, int position, int first_slot, int slot, const char* name,
                     int32_t entry_position) {
  if (!load_preview(source, slot, name, entry_position)) return poll_input(true, mouse_state);

  Box box = thumbnail_box(position);
  PlotArea kept_area = plot_area;
  int16_t kept_shift = ws.x_shift;
  Viewport viewport = get_viewport();
  int colour = get_colour();
  LineSettings line = get_line_style();
  plot_area = PlotArea{static_cast<int16_t>(box.left), static_cast<int16_t>(box.top),
                       static_cast<int16_t>(box.right), static_cast<int16_t>(box.bottom)};
  ws.x_shift = 0;
  set_viewport(0, 0, layout.max_x, layout.max_y, false);

  int save_left = box.left - 1;
  int save_top = box.top - 1;
  int32_t size = image_size(save_left, save_top, box.right + 5, box.bottom + 10);
  std::vector<uint8_t> saved(size > 0 ? static_cast<size_t>(size) : 0);
  if (!saved.empty()) get_image(save_left, save_top, box.right + 5, box.bottom + 10, saved.data());

  set_line_style(SOLID_LINE, 0, NORM_WIDTH);
  set_colour(BLUE);
  set_fill_style(SOLID_FILL, WHITE);
  int corners[8] = {box.left, box.top, box.right, box.top, box.right, box.bottom, box.left, box.bottom};
  fill_poly(4, corners);
  draw_spectra(first_slot, slot + 1, DRAW_THUMBNAIL, 0);
  show_bottom_message(MAGENTA, ws.slots[slot].title);

  KeyCode key = poll_input(true, mouse_state);

  if (!saved.empty()) put_image(save_left, save_top, saved.data(), COPY_PUT);
  plot_area = kept_area;
  ws.x_shift = kept_shift;
  set_line_style(line.style, line.pattern, line.thickness);
  set_colour(colour);
  set_viewport(viewport.left, viewport.top, viewport.right, viewport.bottom, viewport.clip);
  return key;
}
