// The search menu: the five choices of the search, drawn with the look and
// the keys of the two-column list screens (light grey page, green frame, the
// highlighted item in red, Up/Down/Home/End, clicks and double clicks, the
// match list on Shift+F1, its help on F1, Ctrl+C to leave the program). F2 switches how the
// search ranks its candidates; the bar names the current ranking.
//
// The list screen proper works on 42-byte index entries whose text fields
// hold at most 21 characters; "BOTH FILES & LIBRARIES" has 22, so the menu
// draws its own items with the list screen's geometry instead.
#include <cstdio>

#include "library/library.h"

const char* const SEARCH_MENU_ITEMS[SEARCH_MENU_ITEM_COUNT] = {
    "SPECTRA'S FILES", "LIBRARY SPECTRA", "BOTH FILES & LIBRARIES", "BROWSE DIRECTORIES",
    "QUIT SEARCH"};

namespace {

int row_height() { return text_height("a") + 2; }

// The menu's bar: the keys of BAR_SEARCH_MENU, with F1 "Help" first when
// that page has none, and the ranking key before the last one (Ctrl+C
// stays at the end, as on every bar).
KeyBar menu_bar;

void insert_key(int at, const char* name, const char* line_1, const char* line_2, KeyCode code) {
  for (int i = menu_bar.key_count; i > at; --i) {
    for (int line = 0; line < 3; ++line) menu_bar.labels[line][i] = menu_bar.labels[line][i - 1];
    menu_bar.codes[i] = menu_bar.codes[i - 1];
  }
  menu_bar.labels[0][at] = name;
  menu_bar.labels[1][at] = line_1;
  menu_bar.labels[2][at] = line_2;
  menu_bar.codes[at] = code;
  ++menu_bar.key_count;
}

const KeyBar& search_menu_bar() {
  menu_bar = BAR_SEARCH_MENU;
  bool has_help = false;
  for (int i = 0; i < menu_bar.key_count; ++i) has_help = has_help || menu_bar.codes[i] == KEY_F1;
  if (!has_help) insert_key(0, "F1", "Help", "", KEY_F1);
  insert_key(menu_bar.key_count - 1, "F2", "Rank", search_ranking == RANK_SHAPE ? "shape" : "peaks",
             KEY_F2);
  return menu_bar;
}

void draw_menu_bar() {
  const KeyBar& bar = search_menu_bar();
  draw_key_bar(BLUE, LIGHTCYAN, 0, bar.key_count, bar);
}

void draw_menu_item(int item, int colour) {
  set_colour(colour);
  out_text_xy(5, row_height() * (item + 1), SEARCH_MENU_ITEMS[item]);
}

void draw_menu_page(int current) {
  set_viewport(0, 0, layout.max_x, layout.bar_top - 2, false);
  set_line_style(SOLID_LINE, 0, THICK_WIDTH);
  set_bk_colour(LIGHTGRAY);
  clear_viewport();
  set_fill_style(SOLID_FILL, LIGHTGRAY);
  bar(0, 0, layout.max_x, layout.max_y);
  draw_list_frame(BLUE, GREEN);
  draw_list_divider(BLUE, GREEN);
  draw_menu_bar();
  for (int i = 0; i < SEARCH_MENU_ITEM_COUNT; ++i) draw_menu_item(i, i == current ? RED : BLUE);
}

void show_matches_from_list() {
  std::snprintf(ws.path_scratch, sizeof ws.path_scratch, "%s\\matches.lst", work_folder());
  const TextWindow window{110, 100, static_cast<int16_t>(layout.max_x - 110),
                          static_cast<int16_t>(layout.max_y - 200), BLUE, YELLOW};
  text_window = window;
  view_text_file(ws.path_scratch, text_window);
  draw_menu_bar();
}

void show_menu_help() {
  std::snprintf(ws.path_scratch, sizeof ws.path_scratch, "%s\\search.hlp", ws.home_dir);
  const TextWindow window{110, 20, static_cast<int16_t>(layout.max_x - 110),
                          static_cast<int16_t>(layout.max_y - 100), YELLOW, BLUE};
  text_window = window;
  view_text_file(ws.path_scratch, text_window);
  draw_menu_bar();
}

}  // namespace

int search_menu(int current) {
  const Viewport saved = get_viewport();
  const int last = SEARCH_MENU_ITEM_COUNT;
  if (current < 0 || current >= last) current = 0;
  draw_menu_page(current);
  for (;;) {
    const int previous = current;
    KeyCode key = poll_input(true, mouse_state);
    if (key == MOUSE_CLICK || key == MOUSE_DOUBLE || key == MOUSE_RIGHT) {
      if (mouse_state.y > layout.bar_top && key != MOUSE_RIGHT) {
        key = key_bar_click(BLUE, CYAN, BLUE, LIGHTCYAN, mouse_state.x, mouse_state.y,
                            search_menu_bar());
      } else if (key == MOUSE_RIGHT) {
        key = KEY_ESC;
      } else {
        // Items sit in the left column only; a click elsewhere wraps like a
        // click below the last item of a list page.
        current = mouse_state.y / row_height() - 1;
        if (mouse_state.x > layout.max_x / 2 || current >= last) current = 0;
        if (current < 0) current = last - 1;
        key = key == MOUSE_DOUBLE ? KEY_ENTER : 0;
      }
    }
    switch (key) {
      case KEY_UP: current = current == 0 ? last - 1 : current - 1; break;
      case KEY_DOWN: current = current == last - 1 ? 0 : current + 1; break;
      case KEY_HOME: current = 0; break;
      case KEY_END: current = last - 1; break;
      case KEY_ENTER:
        set_viewport(saved.left, saved.top, saved.right, saved.bottom, saved.clip);
        return current;
      case KEY_ESC:
        set_viewport(saved.left, saved.top, saved.right, saved.bottom, saved.clip);
        return -1;
      case KEY_CTRL_C: shut_down();
      case KEY_SHIFT_F1: show_matches_from_list(); break;
      case KEY_F1: show_menu_help(); break;
      case KEY_F2:
        search_ranking = search_ranking == RANK_SHAPE ? RANK_PEAKS : RANK_SHAPE;
        draw_menu_bar();
        break;
      default: break;
    }
    if (current != previous) {
      draw_menu_item(previous, BLUE);
      draw_menu_item(current, RED);
    }
  }
}
