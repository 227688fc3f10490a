// Drawing the function-key bar and the status line, mapping a click on the
// bar back to its key, and the frame lines of the two-column list screens.
// Every routine here works in full-screen coordinates and gives the caller
// back its viewport and colours.
#include <cstring>

#include "ui/ui.h"

namespace {

// Saves the caller's viewport, colour and line settings; restores them on
// leaving the scope.
struct DrawingStateGuard {
  Viewport viewport = get_viewport();
  int colour = get_colour();
  int bk_colour = get_bk_colour();
  LineSettings lines = get_line_style();
  ~DrawingStateGuard() {
    set_viewport(viewport.left, viewport.top, viewport.right, viewport.bottom, viewport.clip);
    set_colour(colour);
    set_bk_colour(bk_colour);
    set_line_style(lines.style, lines.pattern, lines.thickness);
  }
};

void fill_box(int x0, int y0, int x1, int y1, int outline_colour, int fill_colour) {
  const int corners[8] = {x0, y0, x1, y0, x1, y1, x0, y1};
  set_colour(outline_colour);
  set_line_style(SOLID_LINE, 0, THICK_WIDTH);
  set_fill_style(SOLID_FILL, fill_colour);
  fill_poly(4, corners);
}

}  // namespace

void draw_bar_key(int text_colour, int fill_colour, int i, int x0, int y0, int x1, int y1,
                  const KeyBar& bar) {
  DrawingStateGuard saved;
  set_colour(text_colour);
  set_line_style(SOLID_LINE, 0, THICK_WIDTH);
  set_viewport(x0, y0, x1, y1, true);
  clear_viewport();
  fill_box(0, 0, x1 - x0, y1 - y0, text_colour, fill_colour);
  const int w = text_width("a");
  const int h = text_height("a");
  set_colour(text_colour);
  for (int l = 0; l < bar.line_count && l < 3; ++l) {
    const char* s = bar.labels[l][i];
    const int x = ((x1 - x0) - static_cast<int>(std::strlen(s)) * w) / 2;
    out_text_xy(x, h * (l + 1), s);
  }
}

int draw_key_bar(int text_colour, int fill_colour, int first, int end, const KeyBar& bar) {
  show_kept_status();   // drawn in its turn, under the keys
  if (bar.key_count <= 0) return end;
  const int w = layout.max_x / bar.key_count;
  for (int i = first; i < end; ++i) {
    const int x0 = i * w;
    int x1 = x0 + w;
    if (i == end - 1 && end - first > 1) x1 = layout.max_x;
    draw_bar_key(text_colour, fill_colour, i, x0, layout.bar_top, x1, layout.max_y, bar);
  }
  return end;
}

KeyCode key_bar_click(int flash_text, int flash_fill, int text_colour, int fill_colour, int x,
                      int /*y*/, const KeyBar& bar) {
  if (bar.key_count == 0) return KEY_ENTER;
  // The key is chosen in proportion to x; the product fits 16 bits on any
  // screen of the program (12 keys x 639).
  const int16_t product = static_cast<int16_t>(bar.key_count * x);
  int i = product / layout.max_x;
  if (i >= bar.key_count) i = bar.key_count - 1;
  if (i < 0) i = 0;
  draw_key_bar(flash_text, flash_fill, i, i + 1, bar);
  delay_ms(100);
  draw_key_bar(text_colour, fill_colour, i, i + 1, bar);
  return bar.codes[i];
}

namespace {

// A status line kept by show_status_when_due, not yet drawn.
struct KeptStatus {
  bool kept = false;
  int text_colour = 0;
  int fill_colour = 0;
  char text[160] = {};
} kept_status;

void draw_status(int text_colour, int fill_colour, const char* text);

}  // namespace

void show_status(int text_colour, int fill_colour, const char* text) {
  kept_status.kept = false;   // this one covers it
  draw_status(text_colour, fill_colour, text);
}

void show_status_when_due(int text_colour, int fill_colour, const char* text) {
  const size_t length = std::strlen(text);
  const int x = (layout.max_x - static_cast<int>(length) * text_width("a")) / 2;
  // Kept only when the next status line wholly covers it: the text inside
  // the box the next one fills.
  const bool inside = length < sizeof kept_status.text && x >= 3 &&
                      x + static_cast<int>(length) * text_width("a") <= layout.max_x - 3;
  if (display_present_due() || !inside) {
    show_status(text_colour, fill_colour, text);
    return;
  }
  kept_status.kept = true;
  kept_status.text_colour = text_colour;
  kept_status.fill_colour = fill_colour;
  std::memcpy(kept_status.text, text, length + 1);
}

void show_kept_status() {
  if (!kept_status.kept) return;
  kept_status.kept = false;
  draw_status(kept_status.text_colour, kept_status.fill_colour, kept_status.text);
}

namespace {

void draw_status(int text_colour, int fill_colour, const char* text) {
  DrawingStateGuard saved;
  set_viewport(0, 0, layout.max_x, layout.max_y, true);
  fill_box(2, layout.bar_top + 1, layout.max_x - 2, layout.max_y - 1, text_colour, fill_colour);
  const int x = (layout.max_x - static_cast<int>(std::strlen(text)) * text_width("a")) / 2;
  const int y = layout.bar_top + (layout.max_y - layout.bar_top - text_height("a")) / 2;
  set_colour(text_colour);
  move_to(x, y);
  out_text(text);
}

}  // namespace

void draw_list_frame(int after_colour, int line_colour) {
  set_colour(line_colour);
  line(0, 0, layout.max_x, 0);
  line(layout.max_x, 0, layout.max_x, layout.bar_top - 2);
  line(0, 0, 0, layout.bar_top - 2);
  line(0, layout.bar_top - 2, layout.max_x, layout.bar_top - 2);
  set_colour(after_colour);
}

void draw_list_divider(int after_colour, int line_colour) {
  set_colour(line_colour);
  line(layout.max_x / 2, 1, layout.max_x / 2, layout.bar_top - 2);
  set_colour(after_colour);
}
