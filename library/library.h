// Spectral library and search: library files (DLB) with their index (LDJ)
// and stamp (LCJ), the library reader, the external sort of index files, the
// paged list screens with thumbnail preview, and the search with its scoring.
// Sections: records; library files; index sort; list screens; library
// maintenance; search.
#pragma once

#include <cstdint>
#include <vector>

#include "app/file_ops/file_ops.h"
#include "ui/ui.h"

// ---------------------------------------------------------------------------
// Records
// ---------------------------------------------------------------------------

constexpr int INDEX_ENTRY_SIZE = 42;
constexpr int32_t RESYNC_BACKOFF = 120;

#pragma pack(push, 1)
struct IndexEntry {
  uint8_t name_kind;
  char name[13];
  int32_t entry_position;
  uint8_t unused_18;
  uint8_t comment_kind;
  char comment_key[21];
  uint8_t end_byte;
};
struct IndexStamp {
  uint16_t stamp_time;
  int16_t entry_count;
};
#pragma pack(pop)
static_assert(sizeof(IndexEntry) == INDEX_ENTRY_SIZE);
static_assert(sizeof(IndexStamp) == 4);

// ---------------------------------------------------------------------------
// Library files and the library reader
// ---------------------------------------------------------------------------

// single 1: loads the record at position into slot; 0 loaded, -1 not. single
// 0: scores every record of the library as a search candidate in slot
// n_open; 0 done, 2 when a key stopped it. Both: -1 when no slot is free or
// the library cannot be read.
int16_t read_library(int16_t high, int16_t low, int slot, const char* path, int32_t position,
                     int single);
// The number of entries of a current index (rebuilt when needed); 0 when
// the library is missing, empty, not a library or too large. After a failed
// write the index holds the whole entries that reached the disk and there
// is no stamp, so the next opening builds it again.
int16_t refresh_library_index(const char* name);
// Appends one entry per live record: their number, -1 when the file is not
// a library, -3 when an entry could not be written, -4 for a library of
// 2 GiB or more (after a message).
int16_t build_library_index(const char* name, int index_handle);

// One record as the library builder writes it (ordinates 1..255,
// transmittance, from first_wavenumber towards last_wavenumber).
struct LibraryRecordContents {
  char name[7];               // six characters (padded with blanks)
  int16_t first_wavenumber;
  int16_t last_wavenumber;
  const char* comment;        // at most 72 characters
  const uint8_t* ordinates;
  int16_t point_count;
};
// One record read back at its full resolution (data export): ordinate k
// (1..255, 255 = 100 %T) lies at first - k * (first - last) / point count.
struct LibraryRecordData {
  char name[7];
  char comment[73];
  int16_t first_wavenumber;
  int16_t last_wavenumber;
  std::vector<uint8_t> ordinates;
};
// The live record at exactly the entry position: 0, or -1 when there is
// none (nothing goes to the status line).
int read_library_record_data(const char* library, int32_t entry_position, LibraryRecordData& out);
// Writes the "DISP" header of a new library into an open, empty file: 0, or
// -1 on a failed write.
int write_library_header(int handle);
// Appends one record at the handle's current position. 0, or -1 on a failed write.
int write_library_record(int handle, const LibraryRecordContents& record);

// ---------------------------------------------------------------------------
// External sort of index files
// ---------------------------------------------------------------------------

// Result: 0 when done, -2 when the source cannot be opened, -1 when a bucket
// or the output could not be written (the output is then incomplete and
// must not replace the source; the source itself is kept when the failure
// came before any output was written).
int sort_index_file(const char* source, int output_handle, int record_size, int key_offset,
                    int key_length, int position = 0);

// ---------------------------------------------------------------------------
// Index list screens and library contents
// ---------------------------------------------------------------------------

// The listing routine of a list screen: takes the source text, returns the
// number of entries (or -1 to ask for a retry with "*.*").
using ListingRoutine = int (*)(char* source);

// Pages through the entries the listing routine gives; returns result
// (22 bytes), which gets the chosen entry's name, or "ESC" when there was
// nothing to list. ending_key gets the key that ended it; in mode 2 (a
// library) entry_position and index_position get the entry's. source: a
// PATH_SIZE buffer the listing may rewrite ("*.*" on a retry).
// first_highlight: the entry highlighted when the screen opens (its page is
// shown first); beyond the last entry, the last one.
char* show_index_list(ListingRoutine listing, char* result, int32_t& entry_position,
                      int32_t& index_position, KeyCode& ending_key, char* source, int mode,
                      const KeyBar& bar, int32_t first_highlight = 0);
// The next show_index_list highlights the entry of this name first when it
// lists one (in place of its first_highlight); used once.
void highlight_in_next_list(const char* name);
// One page of count entries (texts and positions: count entries each):
// returns the highlighted entry's number when a key ends the page, that key
// in ending_key.
int pick_from_list(const char* source, int count, char (*first_texts)[22],
                   char (*second_texts)[22], const int32_t* positions, int mode,
                   KeyCode& ending_key, const KeyBar& bar, int first_current = 0);
void draw_list_item(char (*texts_a)[22], char (*texts_b)[22], int mode, int entry, int position);
// Draws the thumbnail of the entry at position (loaded into slot) until
// input comes; returns that input (a key or a mouse event).
KeyCode preview_item(const char* source, int position, int first_slot, int slot, const char* name,
                     int32_t entry_position);
// refresh_library_index adapted to the listing routine's signature: the
// entry count, 0 when there is none.
int library_listing(char* source);

// ---------------------------------------------------------------------------
// Library maintenance
// ---------------------------------------------------------------------------

// The commands of the library contents screen. Each takes the library's
// file name (current directory), the highlighted entry's entry position
// and its index position (the offset of its comment_kind byte, entry start
// + 19). Nothing is written unless the live record at exactly the entry
// position carries the index entry's name; when it does not, the index is
// out of date and the next opening rebuilds it.
// 0 when the comment was written (or the user pressed Esc), -1 when not.
int edit_library_comment(const char* library, int32_t entry_position, int32_t index_position);
// 0 when the spectrum was deleted, -1 when not.
int delete_library_spectrum(const char* library, int32_t entry_position, int32_t index_position);
// 0, or -1 when the sorted index could not be put in place (the old one is
// then kept).
int sort_library_index(const char* library);
// Rewrites the index without the entry at the index position. 0, or -1
// (the old index is kept).
int remove_index_entry(const char* library, int32_t index_position);
// The library's current time word and the entry count + change into the
// stamp. 0, or -1.
int update_library_stamp(const char* library, int change);
// Writes the record as a spectrum file the user names: JCAMP-DX for the
// extensions DX, JDX and JCM, PE SP otherwise (the default extension). 0
// when written, 1 when the user cancelled, -1 on failure.
int extract_library_spectrum(const char* library, int32_t entry_position, int32_t index_position);
// F4, F7, F8 and F10 of the library contents screen; other keys do nothing.
// Returns the entry to highlight when the screen opens again: the same
// spectrum, or its place when it is gone.
int32_t run_library_command(KeyCode key, const char* library, int32_t entry_position,
                            int32_t index_position);
// Enter on the library contents screen: loads the record into the slot when
// it carries the entry's name. 0 loaded, -1 failed, -2 when the index was
// out of date (the user is told and the next opening rebuilds it).
int load_library_entry(int16_t high, int16_t low, int slot, const char* library,
                       int32_t entry_position, const char* name);

// ---------------------------------------------------------------------------
// Search and scoring
// ---------------------------------------------------------------------------

constexpr float LEVEL_FRACTION = 0.95f;
constexpr int MATCH_CAPACITY = 51;

struct MatchPlace {
  char title[TITLE_SIZE];
  int32_t entry_position;
  float score;
};
extern float slot_scores[MAX_SLOTS];
extern MatchPlace match_list[MATCH_CAPACITY];

// F7 of the workspace: the search menu and everything it drives. Returns
// when the user leaves the search; the caller redraws.
void run_search();
// Scores every spectrum file of the current directory as a candidate: 0
// done, 2 when a key stopped it, -1 when there was no file, else the
// failed reader's result (the search is cancelled).
int16_t search_files();
// Scores the records of every library the pattern names: the last
// library's read_library result, or -1 when the pattern names none.
int16_t search_libraries(const char* pattern);
// The readout of a search, the title of the candidate it scores: drawn
// when the screen is next to be shown (display_present_due), else kept;
// search_progress_flush draws what is kept, and a kept status line
// (show_status_when_due). A search calls it before it
// draws over the readout and when it ends, so that the picture it leaves
// is the one drawing every title would have left.
void search_progress_readout(int colour, const char* text);
void search_progress_flush();
// Scores the candidate in slot n_open over the intervals (high_ends and
// low_ends: MAX_INTERVALS each) into scores (MAX_SLOTS), keeping it open
// when it ranks among the best.
void score_candidate(float* scores, const float* high_ends, const float* low_ends);
// The peak score of candidate against reference inside high_end..low_end:
// 0 when they have no peak in common there.
float window_score(int reference, int candidate, float high_end, float low_end);
// How the search ranks candidates: by the coincidence of their peaks with
// the reference's (window_score, the ranking every search starts with) or by
// the shape of their absorbance curves (shape_score). Chosen on the menu.
constexpr int16_t RANK_PEAKS = 0;
constexpr int16_t RANK_SHAPE = 1;
extern int16_t search_ranking;
// The reference's part of the shape score (its absorbance and the samples
// inside the intervals), taken once per scan by prepare_search_scan.
void prepare_shape_reference(int reference, const float* high_ends, const float* low_ends);
// The squared correlation (0 when negative) of the candidate's mean-centred
// absorbance curve with the prepared reference's over the reference
// samples inside the intervals, the candidate interpolated onto the
// reference's columns and shifted by whole reference samples up to
// peak_tolerance either way for the best fit.
float shape_score(int candidate);
// Orders slots 1..n_open-1 by falling score (scores: MAX_SLOTS), moving
// their spectra with them; returns the first slot whose spectrum moved, or
// 1 when none did.
int rank_slots(float* scores);
// Writes the match list to "%s\matches.lst" of the work folder. 0, or -1.
int write_match_list();

// The file patterns of the file search, in the order they are searched.
constexpr int FILE_PATTERN_COUNT = 4;
extern const char* const FILE_PATTERNS[FILE_PATTERN_COUNT];
// Candidates scored since the last prepare_search_scan.
extern int32_t search_candidates_scored;
// Slot scores of slots 1 and above back to 0.0, the match list empty.
void reset_search_results();
// The peak level of a slot: 95 % of its sample span from the bottom in
// transmittance mode, 5 % in absorbance mode.
uint16_t peak_level_of(int slot);
// Makes the reference's peak table current (peak level as for candidates);
// returns its peak count.
int find_reference_peaks();
// The active spectrum becomes the reference in slot 0 (its source with it),
// and the results of the last search are cleared.
void prepare_search_reference();
// Right before a scan: a terminated interval list, the reference's peaks
// and its part of the shape score.
void prepare_search_scan();
// The search menu, drawn like a list screen: returns the chosen item
// (0 ... 4, starting with current highlighted), or -1 for Esc.
constexpr int SEARCH_MENU_ITEM_COUNT = 5;
extern const char* const SEARCH_MENU_ITEMS[SEARCH_MENU_ITEM_COUNT];
int search_menu(int current);
