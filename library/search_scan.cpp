// The two scans of the search: every spectrum file of the current directory,
// or every record of the chosen libraries, each candidate loaded into slot
// n_open and scored against the reference in slot 0.
//
// Sections: preparing a search; the file scan; the library scan.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "display/display.h"
#include "formats/formats.h"
#include "library/library.h"

// JCAMP files are named .DX as often as .JDX or .JCM; all three are searched.
const char* const FILE_PATTERNS[FILE_PATTERN_COUNT] = {"*.SP", "*.DX", "*.JDX", "*.JCM"};

namespace {

void exchange_sources(int a, int b) {
  char path[PATH_SIZE];
  std::memcpy(path, source_path[a], PATH_SIZE);
  std::memcpy(source_path[a], source_path[b], PATH_SIZE);
  std::memcpy(source_path[b], path, PATH_SIZE);
  const int32_t e = library_entry[a];
  library_entry[a] = library_entry[b];
  library_entry[b] = e;
}

// The interval lists must hold at least one interval and end with a
// terminator inside their ten entries (an empty list would make every
// candidate score 1); lists that never went through the margin dialog get
// the whole displayed range.
void ensure_interval_terminator() {
  for (int i = 1; i < MAX_INTERVALS; ++i)
    if (ws.search_high[i] < 0.0f && ws.search_low[i] < 0.0f) {
      if (ws.search_high[0] >= 0.0f || ws.search_low[0] >= 0.0f) return;
      break;
    }
  ws.search_high[0] = ws.range_high;
  ws.search_low[0] = ws.range_low;
  ws.search_high[1] = -1.0f;
  ws.search_low[1] = -1.0f;
}

}  // namespace

// ---------------------------------------------------------------------------
// Preparing a search
// ---------------------------------------------------------------------------

void prepare_search_reference() {
  const int active = loop_state.active;
  if (active > 0 && active < ws.n_open) {
    swap_slots(0, active);
    exchange_sources(0, active);
  }
  loop_state.active = 0;
  reset_search_results();
}

void prepare_search_scan() {
  ensure_interval_terminator();
  find_reference_peaks();
  prepare_shape_reference(0, ws.search_high, ws.search_low);
  search_candidates_scored = 0;
}

// ---------------------------------------------------------------------------
// The file scan
// ---------------------------------------------------------------------------

namespace {

// "Searching file NAME... Hit SPACE BAR to stop the search" in text_scratch,
// cut as snprintf cuts it; put together by hand, as it is for every file.
void searching_text(const char* name) {
  static constexpr char BEFORE[] = "Searching file ";
  static constexpr char AFTER[] = "... Hit SPACE BAR to stop the search";
  const size_t room = sizeof ws.text_scratch - 1;
  size_t n = 0;
  for (const char* part : {BEFORE, name, AFTER}) {
    const size_t length = std::min(std::strlen(part), room - n);
    std::memcpy(ws.text_scratch + n, part, length);
    n += length;
  }
  ws.text_scratch[n] = '\0';
}

}  // namespace

int16_t search_files() {
  const BusyScope busy;
  bool drawn = false;
  for (const char* pattern : FILE_PATTERNS) {
    DosFind found;
    // Ordinary files and directories: a directory named like a spectrum
    // file is offered to the reader, fails to load and ends the search.
    if (dos_find_first(pattern, FA_DIREC, &found) != 0) continue;
    if (!drawn) {
      clear_viewport();
      draw_plot_frame();
      draw_spectra(0, 0, 0, 1);
      drawn = true;
    }
    do {
      if (bios_key_waiting()) {
        bios_read_key();
        dos_find_close(&found);
        search_progress_flush();
        return 2;
      }
      const int c = ws.n_open;
      const auto high = static_cast<int16_t>(ws.range_high), low = static_cast<int16_t>(ws.range_low);
      // The file the search found, opened in the folder it searched; what
      // cannot be opened so (a folder) goes the usual way, with its message.
      // An NMR, mass or UV/VIS file among the spectra is no candidate.
      const int handle = dos_open_found(&found, DOS_READ);
      const int16_t result = handle >= 0 ? load_search_candidate(high, low, c, found.name, handle, ws.slots[c])
                                         : load_spectrum_file(high, low, c, found.name, ws.slots[c]);
      if (handle >= 0) dos_close(handle);
      if (result == OTHER_SPECTROSCOPY) continue;
      if (result != 0) {
        dos_find_close(&found);
        search_progress_flush();
        show_status(BLUE, LIGHTRED, "Files search canceled");
        pause_seconds(1);
        return result;
      }
      searching_text(found.name);
      show_status_when_due(BLUE, LIGHTCYAN, ws.text_scratch);
      score_candidate(slot_scores, ws.search_high, ws.search_low);
    } while (dos_find_next(&found) == 0);
  }
  search_progress_flush();
  if (!drawn) {
    show_status(BLUE, LIGHTRED, "Files search canceled");
    pause_seconds(2);
    return -1;
  }
  return 0;
}

// ---------------------------------------------------------------------------
// The library scan
// ---------------------------------------------------------------------------

int16_t search_libraries(const char* pattern) {
  const BusyScope busy;
  DosFind found;
  if (dos_find_first(pattern, 0, &found) != 0) {
    show_status(BLUE, LIGHTRED, "Libraries search canceled.");
    pause_seconds(1);
    return -1;
  }
  clear_viewport();
  draw_plot_frame();
  draw_spectra(0, ws.n_open, 0, 1);
  int16_t result = 0;
  do {
    std::snprintf(ws.text_scratch, sizeof ws.text_scratch,
                  "Searching library %s... Hit SPACE BAR to stop the search", found.name);
    show_status(BLUE, LIGHTCYAN, ws.text_scratch);
    // A key stops only this library (result 2); the next one follows.
    result = read_library(static_cast<int16_t>(ws.range_high), static_cast<int16_t>(ws.range_low),
                          ws.n_open, found.name, 0, 0);
  } while (dos_find_next(&found) == 0);
  return result;
}
