// matches.lst: the match list as a text file for the viewer. Every line
// begins with its colour byte and fits the match-list window (51
// characters): a heading with the reference, the intervals, the tolerance
// and the ranking, then one line per filled place — rank, score, title, and for a
// library spectrum its record name and entry position.
#include <cstdio>
#include <cstring>
#include <string>

#include "library/library.h"

namespace {

constexpr int LINE_WIDTH = 51;
constexpr char HEADING_COLOUR = YELLOW;
constexpr char PLACE_COLOUR = WHITE;

std::string trimmed(const char* text, size_t length) {
  std::string s(text, strnlen(text, length));
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

void add_line(std::string& out, char colour, std::string text) {
  if (static_cast<int>(text.size()) > LINE_WIDTH) text.resize(LINE_WIDTH);
  out += colour;
  out += text;
  out += "\r\n";
}

// A library spectrum's title is its comment cut or padded to 35
// characters, a blank, the six-character record name and a blank.
bool split_library_title(const char* title, std::string& comment, std::string& name) {
  if (strnlen(title, TITLE_SIZE) < 42 || title[35] != ' ') return false;
  comment = trimmed(title, 35);
  name = trimmed(title + 36, 6);
  return true;
}

// The text after the score, at most width characters: a library spectrum
// keeps its record name and position and gives up the end of its comment.
std::string place_text(const MatchPlace& place, int width) {
  std::string title = trimmed(place.title, TITLE_SIZE);
  std::string comment, name;
  if (place.entry_position < 0 || !split_library_title(place.title, comment, name)) {
    if (static_cast<int>(title.size()) > width) title.resize(width);
    return title;
  }
  char tail[32];
  std::snprintf(tail, sizeof tail, " %s @%ld", name.c_str(), static_cast<long>(place.entry_position));
  const int room = width - static_cast<int>(std::strlen(tail));
  if (static_cast<int>(comment.size()) > room) comment.resize(room > 0 ? room : 0);
  return comment + tail;
}

std::string match_list_text() {
  std::string out;
  add_line(out, HEADING_COLOUR, "Matches for " + trimmed(ws.slots[0].title, TITLE_SIZE));

  std::string intervals = "Intervals:";
  for (int i = 0; i < MAX_INTERVALS && (ws.search_high[i] >= 0.0f || ws.search_low[i] >= 0.0f);
       ++i) {
    char one[32];
    std::snprintf(one, sizeof one, " %.0f-%.0f", ws.search_high[i], ws.search_low[i]);
    if (intervals.size() + std::strlen(one) > LINE_WIDTH) {
      add_line(out, HEADING_COLOUR, intervals);
      intervals = "          ";
    }
    intervals += one;
  }
  add_line(out, HEADING_COLOUR, intervals);
  char line[96];
  // The ranking decides what the scores mean: products of peak scores, or
  // squared correlations of the shapes (at most 1).
  std::snprintf(line, sizeof line, "Peak tolerance %d cm-1, ranked by %s", ws.peak_tolerance,
                search_ranking == RANK_SHAPE ? "shape" : "peaks");
  add_line(out, HEADING_COLOUR, line);
  add_line(out, HEADING_COLOUR, "");

  int filled = 0;
  for (const MatchPlace& place : match_list) {
    if (place.score == 0.0f) break;
    ++filled;
    // Seven significant digits tell apart any two scores a float holds
    // apart in practice; the field keeps the titles in one column.
    char score[24];
    std::snprintf(score, sizeof score, "%.6g", place.score);
    std::snprintf(line, sizeof line, "%2d %-11s ", filled, score);
    add_line(out, PLACE_COLOUR, line + place_text(place, LINE_WIDTH - static_cast<int>(std::strlen(line))));
  }
  if (filled == 0) add_line(out, PLACE_COLOUR, "No match found");
  return out;
}

}  // namespace

int write_match_list() {
  const std::string text = match_list_text();
  char final_path[PATH_SIZE + 16];
  char work_path[PATH_SIZE + 16];
  std::snprintf(final_path, sizeof final_path, "%s\\matches.lst", work_folder());
  std::snprintf(work_path, sizeof work_path, "%s\\MATCHES.~LS", work_folder());

  // Written beside the old list and moved over it only when complete, so a
  // full disk never leaves half a list behind.
  const int handle = dos_create(work_path, FA_ARCH);
  if (handle < 0) {
    show_status(BLUE, LIGHTRED, dos_error_text(dos_last_error()));
    pause_seconds(1);
    return -1;
  }
  const int written = dos_write(handle, text.data(), static_cast<unsigned>(text.size()));
  const int error = dos_last_error();
  const int closed = dos_close(handle);
  if (written != static_cast<int>(text.size()) || closed != 0) {
    dos_delete(work_path);
    show_status(BLUE, LIGHTRED, dos_error_text(written < 0 ? error : DOS_ENOSPC));
    pause_seconds(1);
    return -1;
  }
  if (dos_get_attributes(final_path) >= 0) dos_delete(final_path);
  if (dos_rename(work_path, final_path) != 0) {
    show_status(BLUE, LIGHTRED, dos_error_text(dos_last_error()));
    dos_delete(work_path);
    pause_seconds(1);
    return -1;
  }
  return 0;
}
