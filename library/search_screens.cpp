// The search screens: F7 of the workspace opens the search menu; a choice
// of what to search leads through the library list (for libraries) and the
// peak margin dialog on the current plot to the scan; "BROWSE DIRECTORIES"
// picks the directory that is searched. After a scan the match list is
// written and the workspace takes over again with the kept candidates open.
//
// Sections: the listing files of the two lists; the library list; the
// directory list; the intervals; run_search.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "display/display.h"
#include "library/library.h"

namespace {

// ---------------------------------------------------------------------------
// The listing files of the two lists
// ---------------------------------------------------------------------------

// What the two lists show: F9 "Show names" switches a list between name
// order (the default) and comment order, in which each entry is described
// by what it holds; and how many libraries the library list holds.
struct SearchLists {
  bool by_comment = false;
  int listed_libraries = 0;
};
SearchLists lists;

constexpr const char* EVERY_LIBRARY = "*.DLB";

IndexEntry make_entry(uint8_t kind, const char* name, const char* description) {
  IndexEntry e;
  std::memset(&e, 0, sizeof e);
  e.name_kind = kind;
  // As in the browser's listing, a name may run on over the entry position
  // up to byte 18 (a shortened current directory has 14 characters).
  char* bytes = reinterpret_cast<char*>(&e);
  std::strncpy(bytes + 1, name, 17);
  e.comment_kind = kind;
  std::snprintf(e.comment_key, sizeof e.comment_key, "%.20s", description);
  return e;
}

// The list screens page through "%s\MENU.MDJ" of the work folder for sources that
// begin with "*"; both lists of the search are written there.
int write_listing(const std::vector<IndexEntry>& entries) {
  std::snprintf(ws.path_scratch, sizeof ws.path_scratch, "%s\\MENU.MDJ", work_folder());
  const int handle = dos_create(ws.path_scratch, FA_ARCH);
  if (handle < 0) {
    show_status(BLUE, LIGHTRED, dos_error_text(dos_last_error()));
    pause_seconds(1);
    return 0;
  }
  const unsigned bytes = static_cast<unsigned>(entries.size() * sizeof(IndexEntry));
  const int written = entries.empty() ? 0 : dos_write(handle, entries.data(), bytes);
  dos_close(handle);
  if (written != static_cast<int>(bytes)) {
    show_status(BLUE, LIGHTRED, dos_error_text(DOS_ENOSPC));
    pause_seconds(1);
    return 0;
  }
  return static_cast<int>(entries.size());
}

void sort_entries(std::vector<IndexEntry>& entries, size_t first) {
  std::stable_sort(entries.begin() + static_cast<std::ptrdiff_t>(first), entries.end(),
                   [](const IndexEntry& a, const IndexEntry& b) {
                     const int c = lists.by_comment ? std::strncmp(a.comment_key, b.comment_key, 21) : 0;
                     return c != 0 ? c < 0 : std::strncmp(a.name, b.name, 13) < 0;
                   });
}

// ---------------------------------------------------------------------------
// The library list
// ---------------------------------------------------------------------------

// The comment of a library's first record, read as the library list's
// preview would read it (into the first free slot, outside the open ones).
void first_comment(const char* name, char* description) {
  std::strcpy(description, "No comment");
  SpectrumSlot& slot = ws.slots[ws.n_open];
  slot.title[0] = '\0';
  if (read_library(static_cast<int16_t>(ws.range_high), static_cast<int16_t>(ws.range_low),
                   ws.n_open, name, 0, 1) != 0 || slot.title[0] == '\0')
    return;
  std::strncpy(description, slot.title, 20);
  description[20] = '\0';
}

int library_choice_listing(char* source) {
  (void)source;
  std::vector<IndexEntry> entries;
  DosFind found;
  if (dos_find_first(EVERY_LIBRARY, 0, &found) == 0) {
    do {
      char description[24] = "* LIBRARY *";
      if (lists.by_comment) first_comment(found.name, description);
      entries.push_back(make_entry(5, found.name, description));
    } while (dos_find_next(&found) == 0);
  }
  lists.listed_libraries = static_cast<int>(entries.size());
  if (entries.empty()) return write_listing(entries);
  sort_entries(entries, 0);
  // Enter on the first entry searches every library of the directory.
  entries.insert(entries.begin(), make_entry(1, EVERY_LIBRARY, "ALL LIBRARIES HERE"));
  return write_listing(entries);
}

// Returns the pattern to search ("*.DLB" or one library's name) in choice,
// or false when the user went back.
bool choose_libraries(char* choice) {
  lists.by_comment = false;
  for (;;) {
    char source[8];
    std::strcpy(source, EVERY_LIBRARY);
    int32_t entry_position = 0, index_position = 0;
    KeyCode key = 0;
    show_index_list(library_choice_listing, choice, entry_position, index_position, key, source,
                    2, BAR_SEARCH_LIBRARY);
    if (lists.listed_libraries == 0) {
      show_status(BLUE, LIGHTRED, "Libraries search canceled.");
      pause_seconds(1);
      return false;
    }
    if (key == KEY_F9) {
      lists.by_comment = !lists.by_comment;
      continue;
    }
    if (key == KEY_ENTER) return true;
    if (key == KEY_ESC) return false;
  }
}

// ---------------------------------------------------------------------------
// The directory list
// ---------------------------------------------------------------------------

// What a directory holds, for comment order: spectrum files and libraries.
void describe_directory(const char* name, char* description) {
  int spectra = 0, libraries = 0;
  char pattern[PATH_SIZE + 8];
  for (const char* p : FILE_PATTERNS) {
    std::snprintf(pattern, sizeof pattern, "%s\\%s", name, p);
    DosFind f;
    if (dos_find_first(pattern, 0, &f) == 0)
      do ++spectra; while (dos_find_next(&f) == 0);
  }
  std::snprintf(pattern, sizeof pattern, "%s\\*.DLB", name);
  DosFind f;
  if (dos_find_first(pattern, 0, &f) == 0)
    do ++libraries; while (dos_find_next(&f) == 0);
  std::snprintf(description, 21, "%4d SPECTRA %2d LIB", spectra % 10000, libraries % 100);
}

std::string shortened_cwd() {
  char cwd[PATH_SIZE];
  if (dos_get_cwd(cwd, sizeof cwd) != 0) return "?";
  std::string s = cwd;
  if (s.size() > 14) s = s.substr(0, 3) + ".." + s.substr(s.size() - 9);
  return s;
}

int directory_listing(char* source) {
  (void)source;
  std::vector<IndexEntry> entries;
  entries.push_back(make_entry(1, shortened_cwd().c_str(), "<CURRENT DIRECTORY>"));
  DosFind found;
  if (dos_find_first("*.*", FA_DIREC, &found) == 0) {
    do {
      if (!(found.attributes & FA_DIREC) || std::strcmp(found.name, ".") == 0) continue;
      const bool parent = std::strcmp(found.name, "..") == 0;
      char description[24];
      std::strcpy(description, parent ? "<PARENT DIRECTORY>" : "<SUBDIRECTORY>");
      if (lists.by_comment && !parent) describe_directory(found.name, description);
      entries.push_back(make_entry(4, found.name, description));
    } while (dos_find_next(&found) == 0);
  }
  // The current and parent directories stay on top; in comment order the
  // directories holding the most spectra come first.
  const size_t first = entries.size() > 1 && std::strcmp(entries[1].name, "..") == 0 ? 2 : 1;
  sort_entries(entries, first);
  if (lists.by_comment) std::stable_sort(entries.begin() + static_cast<std::ptrdiff_t>(first),
                                   entries.end(), [](const IndexEntry& a, const IndexEntry& b) {
                                     return std::strncmp(a.comment_key, b.comment_key, 21) > 0;
                                   });
  return write_listing(entries);
}

// Walks the directories; F10 keeps the one shown, Esc goes back to the one
// the walk started in.
void browse_search_directory() {
  char start[PATH_SIZE];
  const bool have_start = dos_get_cwd(start, sizeof start) == 0;
  lists.by_comment = false;
  for (;;) {
    char source[8] = "*.*";
    char name[PATH_SIZE] = {};
    int32_t entry_position = 0, index_position = 0;
    KeyCode key = 0;
    show_index_list(directory_listing, name, entry_position, index_position, key, source, 2,
                    BAR_SEARCH_DIRECTORY);
    if (key == KEY_F10) return;
    if (key == KEY_ESC) {
      if (have_start) dos_chdir(start);
      return;
    }
    if (key == KEY_F9) {
      lists.by_comment = !lists.by_comment;
      continue;
    }
    // Enter on a directory or ".." goes there; the current-directory entry
    // (always the first) stays where it is.
    if (key == KEY_ENTER && index_position != 19) dos_chdir(name);
  }
}

// ---------------------------------------------------------------------------
// The intervals
// ---------------------------------------------------------------------------

// The reference in slot 0 and the margin dialog on the current plot; Esc or
// F10 at the first prompt keeps the whole displayed range.
void ask_intervals() {
  set_viewport(0, 0, layout.max_x, layout.max_y, true);
  set_bk_colour(LIGHTGRAY);
  clear_device();
  full_redraw();
  peak_margin_dialog(ws.search_high, ws.search_low);
}

// ---------------------------------------------------------------------------
// run_search
// ---------------------------------------------------------------------------

enum MenuChoice { FILES, LIBRARIES, BOTH, BROWSE, QUIT };

// The screens and the scan that F7 leads to; returns when the user leaves
// the search or a scan has ended.
void run_search_screens() {
  int current = FILES;
  for (;;) {
    const int choice = search_menu(current);
    if (choice < 0 || choice == QUIT) return;
    current = choice;
    if (choice == BROWSE) {
      browse_search_directory();
      continue;
    }
    char libraries[PATH_SIZE] = {};
    if (choice == LIBRARIES && !choose_libraries(libraries)) continue;

    prepare_search_reference();
    ask_intervals();
    prepare_search_scan();
    int16_t result = 0;
    if (choice == FILES || choice == BOTH) result = search_files();
    if (choice == LIBRARIES) result = search_libraries(libraries);
    if (choice == BOTH && result != 2) result = search_libraries(EVERY_LIBRARY);
    // A scan that found nothing to score leaves the user in the menu.
    if (search_candidates_scored == 0 && result == -1) continue;
    write_match_list();
    return;
  }
}

}  // namespace

void run_search() {
  run_search_screens();
  // The workspace redraws its plot, legend and key bar, but not what the
  // list screens left elsewhere on the screen.
  set_viewport(0, 0, layout.max_x, layout.max_y, true);
  set_bk_colour(LIGHTGRAY);
  clear_device();
}
