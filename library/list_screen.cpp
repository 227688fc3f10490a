// The paged two-column list screen of the browser and the library contents:
// show_index_list pages through an index file of IndexEntry records,
// pick_from_list runs one page (drawing, highlight, keys, mouse, help).
#include <cctype>
#include <cstdio>
#include <cstring>

#include "display/display.h"
#include "library/library.h"

namespace {

// Lets the user choose one entry of an index file, a page at a time. The listing routine is called
// first and gives the entry count; the index is then opened, and each page is read into the shared
// shown_page and handed to pick_from_list. That loop returns a position within the page and the
// key that ended it. The page keys bring the next page, while other ending keys turn the position
// into the caller's result. A name left by highlight_in_next_list replaces the caller's first
// highlight once.
constexpr int PAGE_ENTRIES = 84;
constexpr int TEXT_SIZE = 22;

// The page of the index shown now: its records as read, and each one's
// name, description and position in the library as the columns show them.
struct ListPage {
  IndexEntry entries[PAGE_ENTRIES];
  char names[PAGE_ENTRIES][TEXT_SIZE];
  char descriptions[PAGE_ENTRIES][TEXT_SIZE];
  int32_t positions[PAGE_ENTRIES];
};
ListPage shown_page;

// Writes up to max_length characters and then a NUL, so out needs max_length + 1 bytes; the
// 22-byte columns therefore take at most 21.
void copy_text(char* out, const char* text, int max_length) {
  int n = 0;
  while (n < max_length && text[n] != '\0') {
    out[n] = text[n];
    ++n;
  }
  out[n] = '\0';
}

// A library's index is looked for under its own name without the extension, so "POLY.DLB" gives
// "POLY.LDJ"; the browser's lists share one index in the work folder.
void index_name_for(const char* source, char* index, int size) {
  unsigned char first = static_cast<unsigned char>(source[0]);
  // The browser's mode strings: a pattern, empty, or the order bytes 2 and 3.
  if (first == '*' || first == 0 || first == 2 || first == 3) {
    std::snprintf(index, size, "%s\\MENU.MDJ", work_folder());
  } else {
    char base[PATH_SIZE];
    strip_extension(source, base);
    std::snprintf(index, size, "%s.LDJ", base);
  }
}

// The entry the next list screen highlights first (highlight_in_next_list).
char pending_highlight[TEXT_SIZE] = "";

bool same_name(const char* a, const char* b) {
  for (; *a != 0 && *b != 0; ++a, ++b)
    if (std::toupper(static_cast<unsigned char>(*a)) != std::toupper(static_cast<unsigned char>(*b)))
      return false;
  // Equal only if both strings ended together: "AB" against "ABC" stops at the NUL and fails here.
  return *a == *b;
}

// The place of the pending name in the index (its first match), or -1.
int pending_entry(int handle, int count) {
  if (pending_highlight[0] == 0) return -1;
  char wanted[TEXT_SIZE];
  copy_text(wanted, pending_highlight, TEXT_SIZE - 1);
  // Cleared before the search, so a name that is not found cannot move the highlight of a later
  // list.
  pending_highlight[0] = 0;
  IndexEntry entry;
  dos_seek(handle, 0, DOS_SEEK_SET);
  for (int i = 0; i < count; ++i) {
    if (dos_read(handle, &entry, INDEX_ENTRY_SIZE) != INDEX_ENTRY_SIZE) break;
    char name[TEXT_SIZE];
    copy_text(name, reinterpret_cast<const char*>(&entry) + 1, 18);
    if (same_name(name, wanted)) return i;
  }
  return -1;
}

bool is_mouse_code(KeyCode key) { return key > 0xFFF0 || (key >> 16) != 0; }

// Drawing and mouse hits both divide the screen by this height, so they have to keep using the
// same value.
int row_height() { return text_height("a") + 2; }

// The member initialisers take the settings at construction, so an object must be made before any
// drawing state is changed.
struct SavedDrawing {
  Viewport viewport = get_viewport();
  int colour = get_colour();
  int background = get_bk_colour();
  LineSettings line = get_line_style();
  void restore_colours() const {
    set_colour(colour);
    set_bk_colour(background);
    set_line_style(line.style, line.pattern, line.thickness);
  }
  void restore() const {
    restore_colours();
    set_viewport(viewport.left, viewport.top, viewport.right, viewport.bottom, viewport.clip);
  }
};

void show_help_file(const char* folder, const char* name, const TextWindow& window, const KeyBar& bar) {
  char path[sizeof ws.work_dir + 16];
  std::snprintf(path, sizeof path, "%s\\%s", folder, name);
  text_window = window;
  view_text_file(path, window);
  draw_key_bar(BLUE, LIGHTCYAN, 0, bar.key_count, bar);
}

}  // namespace

// The first half of the positions fills the left column, the rest the right one. With a capacity
// of 84, position 50 is column 1, row 8, drawn nine row heights down. Mode 3 leaves out the first
// text, and mode 0 puts the second one closer to it.
void draw_list_item(char (*texts_a)[22], char (*texts_b)[22], int mode, int entry, int position) {
  int half = layout.list_capacity / 2;
  int column = position / half;
  int row = position - column * half;
  int x = column * layout.max_x / 2 + 5;
  int y = row_height() * (row + 1);
  move_to(x, y);
  if (mode != 3) out_text_xy(x, y, texts_a[entry]);
  out_text_xy(mode != 0 ? x + 190 : x + 110, y, texts_b[entry]);
  move_to(0, 0);
}

// Needs at least one entry, because the highlighted one is previewed at once; show_index_list
// leaves before the call when a page is empty. The returned position counts from the start of the
// page.
int pick_from_list(const char* source, int count, char (*first_texts)[22],
                   char (*second_texts)[22], const int32_t* positions, int mode,
                   KeyCode& ending_key, const KeyBar& bar, int first_current) {
  SavedDrawing saved;
  const int max_x = layout.max_x;
  const int last = count;
  const int half = layout.list_capacity / 2;
  // The preview needs the entry's name, which show_index_list passes as the first text in mode 0
  // and as the second in other modes.
  char (*names)[22] = mode == 0 ? first_texts : second_texts;

  set_viewport(0, 0, max_x, layout.bar_top - 2, false);
  set_line_style(SOLID_LINE, 0, THICK_WIDTH);
  clear_viewport();
  set_fill_style(SOLID_FILL, LIGHTGRAY);
  ::bar(0, 0, max_x, layout.max_y);
  draw_list_frame(BLUE, GREEN);
  draw_list_divider(BLUE, GREEN);
  draw_key_bar(BLUE, LIGHTCYAN, 0, bar.key_count, bar);
  set_bk_colour(LIGHTGRAY);

  int current = first_current > 0 && first_current < last ? first_current : 0;
  for (int i = 0; i < last; ++i) {
    set_colour(i == current ? RED : BLUE);
    draw_list_item(first_texts, second_texts, mode, i, i);
  }

  for (;;) {
    // The preview also waits for the key. Here it draws the entry alone, since the first and last
    // slot are the same; F3 passes 0 as the first slot, so the open spectra are drawn with it.
    KeyCode key = preview_item(source, current, ws.n_open, ws.n_open, names[current], positions[current]);
    int previous = current;
    while (is_mouse_code(key) || key == KEY_F3) {
      if (key == KEY_F3) {
        key = preview_item(source, current, 0, ws.n_open, names[current], positions[current]);
        continue;
      }
      int x = mouse_state.x;
      int y = mouse_state.y;
      if (y > layout.bar_top && key != MOUSE_RIGHT)
        key = key_bar_click(BLUE, CYAN, BLUE, LIGHTCYAN, x, y, bar);
      // A right click skips the key bar above and means Esc wherever it falls.
      if (key == MOUSE_RIGHT) key = KEY_ESC;
      if (key == MOUSE_DOUBLE) key = KEY_ENTER;
      if (y <= layout.bar_top) {
        // Undoes the placing in draw_list_item. With rows 10 pixels high and 42 per column, y = 25
        // in the right column gives 25 / 10 - 1 = 1, plus 42 is entry 43. A click past the last
        // entry selects the first.
        current = y / row_height() - 1;
        if (x > max_x / 2) current += half;
        if (current < 0) current = last - 1;
        if (current >= last) current = 0;
      }
      // F3 clicked on the key bar goes round again and is handled like the typed key.
      if (key != KEY_F3) break;
    }

    if (key == KEY_UP) current = current == 0 ? last - 1 : current - 1;
    if (key == KEY_DOWN) current = current >= last - 1 ? 0 : current + 1;
    if (key == KEY_CTRL_ENTER || (key >= KEY_F4 && key <= KEY_F10) || key == KEY_ESC ||
        key == KEY_ALT_F9) {
      saved.restore();
      ending_key = key;
      return current;
    }
    if (key == KEY_HOME) current = 0;
    if (key == KEY_END) current = last - 1;
    if (key == KEY_ENTER) {
      saved.restore_colours();
      // Clears while the list's own viewport is still set; restoring the caller's viewport first
      // would clear a different area.
      clear_viewport();
      saved.restore();
      ending_key = key;
      return current;
    }
    if (key == KEY_CTRL_C) shut_down();
    if (key == KEY_PGUP || key == KEY_PGDN) {
      saved.restore_colours();
      ending_key = key;
      return current;
    }
    // Sideways moves keep the row and are ignored where the other column has no entry there: with
    // 60 entries and 42 rows, 10 goes to 52 but 20 stays.
    if (key == KEY_RIGHT && current + half < last) current += half;
    if (key == KEY_LEFT && current - half >= 0) current -= half;

    // The old entry is repainted before the new one, so a highlight that did not move still ends
    // up red.
    set_colour(BLUE);
    draw_list_item(first_texts, second_texts, mode, previous, previous);
    set_colour(RED);
    draw_list_item(first_texts, second_texts, mode, current, current);

    if (key == KEY_SHIFT_F1) {
      show_help_file(work_folder(), "matches.lst",
                     TextWindow{110, 100, static_cast<int16_t>(max_x - 110),
                                static_cast<int16_t>(layout.max_y - 200), 1, 14},
                     bar);
    }
    if (key == KEY_F1) {
      char extension[16];
      get_extension(source, extension);
      show_help_file(ws.home_dir, std::strcmp(extension, "DLB") == 0 ? "lib.hlp" : "menu.hlp",
                     TextWindow{110, 20, static_cast<int16_t>(max_x - 110),
                                static_cast<int16_t>(layout.max_y - 100), 14, 1},
                     bar);
    }
  }
}

char* show_index_list(ListingRoutine listing, char* result, int32_t& entry_position,
                      int32_t& index_position, KeyCode& ending_key, char* source, int mode,
                      const KeyBar& bar, int32_t first_highlight) {
  ending_key = 0;
  show_status(LIGHTRED, LIGHTCYAN, "Working, please wait");
  int count = listing(source);
  while (count == -1) {
    std::strcpy(source, "*.*");
    count = listing(source);
  }
  char index[PATH_SIZE + 16];
  // Named only after the listing, because the loop above may have changed source to "*.*", which
  // selects the browser's index.
  index_name_for(source, index, sizeof index);
  int handle = count > 0 ? dos_open(index, DOS_READ) : -1;
  if (handle < 0) {
    pending_highlight[0] = 0;
    // Nothing to list, and the listing routine has said why on the status
    // line. The key read here lets the user read it, and keeps a caller
    // that asks again (the browser on a full disk) from spinning.
    if (wait_key(false, bar) == KEY_CTRL_C) shut_down();
    std::strcpy(result, "ESC");
    ending_key = KEY_ESC;
    return result;
  }

  // The page arrays hold 84 entries, so a larger screen capacity is cut to that.
  const int capacity = layout.list_capacity < PAGE_ENTRIES ? layout.list_capacity : PAGE_ENTRIES;
  const int named = pending_entry(handle, count);
  if (named >= 0) first_highlight = named;
  if (first_highlight >= count) first_highlight = count - 1;
  if (first_highlight < 0) first_highlight = 0;
  // Entry 100 with a capacity of 84 opens page 1 at position 16.
  int page = first_highlight / capacity;
  int position = first_highlight % capacity;
  while (ending_key == 0 || ending_key == KEY_PGUP || ending_key == KEY_PGDN) {
    std::memset(shown_page.entries, 0, sizeof shown_page.entries);
    int first = page * capacity;
    int shown = (page + 1) * capacity > count ? count - first : capacity;
    // Sought anew for each page, as the name search and earlier reads have moved the handle. The
    // block is then walked as an array, so IndexEntry must be exactly INDEX_ENTRY_SIZE bytes long.
    dos_seek(handle, static_cast<int32_t>(first) * INDEX_ENTRY_SIZE, DOS_SEEK_SET);
    int got = dos_read(handle, shown_page.entries, static_cast<unsigned>(shown) * INDEX_ENTRY_SIZE);
    // An index shorter than its count: only the entries that are there.
    if (got < shown * INDEX_ENTRY_SIZE) shown = got > 0 ? got / INDEX_ENTRY_SIZE : 0;
    if (shown == 0) {
      dos_close(handle);
      std::strcpy(result, "ESC");
      ending_key = KEY_ESC;
      return result;
    }
    for (int i = 0; i < shown; ++i) {
      const uint8_t* raw = reinterpret_cast<const uint8_t*>(&shown_page.entries[i]);
      copy_text(shown_page.names[i], reinterpret_cast<const char*>(raw + 1), 18);
      copy_text(shown_page.descriptions[i], reinterpret_cast<const char*>(raw + 20), 21);
      // Copied bytewise because offset 14 is not aligned for a 32-bit number.
      std::memcpy(&shown_page.positions[i], raw + 14, 4);
    }
    if (mode == 0)
      position = pick_from_list(source, shown, shown_page.names, shown_page.descriptions, shown_page.positions, mode,
                                ending_key, bar, position);
    else
      position = pick_from_list(source, shown, shown_page.descriptions, shown_page.names, shown_page.positions, mode,
                                ending_key, bar, position);
    // A new page starts on its first entry.
    if (ending_key == KEY_PGUP || ending_key == KEY_PGDN) position = 0;
    if (ending_key == KEY_PGUP && page > 0) --page;
    // A page key at either end keeps the page but still returns to its first entry. With 168
    // entries and 84 per page, page 1 is the last, as 2 * 84 is not below 168.
    if (ending_key == KEY_PGDN && (page + 1) * capacity < count) ++page;
  }
  if (mode == 2) {
    entry_position = shown_page.positions[position];
    // A byte offset into the index file, not an entry number: page 1, position 2 at 84 per page is
    // entry 86, so 86 * INDEX_ENTRY_SIZE + 19.
    index_position = (static_cast<int32_t>(page) * capacity + position) * INDEX_ENTRY_SIZE + 19;
  }
  // Esc pressed on a page also returns the highlighted name, so callers must look at ending_key to
  // tell a choice from a cancel.
  std::strcpy(result, shown_page.names[position]);
  dos_close(handle);
  return result;
}

// An empty name withdraws the request. Index names are compared after a cut to 18 characters, so a
// longer name finds no match.
void highlight_in_next_list(const char* name) { copy_text(pending_highlight, name, TEXT_SIZE - 1); }
