// The commands of the library contents screen that change a library: the
// comment editor, the deletion with its index rewrite and stamp update, and
// the sort of the index. A record is written only where the index entry's
// name is found at the entry's position. Every write is checked; an index
// is replaced only by a complete new one, and whenever library, index and
// stamp may disagree after a failure the stamp is removed, so that the
// next opening rebuilds the index from the library itself.
#include <cstdio>
#include <cstring>
#include <vector>

#include "library/library.h"
#include "library/library_records.h"

namespace {

constexpr int COMMENT_CAPACITY = RECORD_COMMENT_SIZE;  // 71 characters and the NUL
constexpr int REWRITE_WANTED = 210;

bool write_at(int handle, int32_t offset, const void* data, int count) {
  return dos_seek(handle, offset, DOS_SEEK_SET) == offset &&
         dos_write(handle, data, static_cast<unsigned>(count)) == count;
}

// Closes a handle that was written to; false when the close failed (the
// last buffered bytes did not reach the disk).
bool close_written(int handle) { return dos_close(handle) == 0; }

// A failed write into the library or the index: the message, and the stamp
// removed so that the next opening trusts neither.
int fail_and_reindex(const char* path, const char* library) {
  report_write_failure(path);
  invalidate_library_stamp(library);
  return -1;
}

// Copies bytes [from, to) of source to the end of destination through the
// buffer. false on a short read or a failed write.
bool copy_span(int source, int destination, int32_t from, int32_t to, std::vector<uint8_t>& buffer) {
  if (dos_seek(source, from, DOS_SEEK_SET) != from) return false;
  while (from < to) {
    int32_t piece = to - from < static_cast<int32_t>(buffer.size()) ? to - from
                                                                     : static_cast<int32_t>(buffer.size());
    if (dos_read(source, buffer.data(), static_cast<unsigned>(piece)) != piece) return false;
    if (dos_write(destination, buffer.data(), static_cast<unsigned>(piece)) != piece) return false;
    from += piece;
  }
  return true;
}

int create_empty(const char* path) {
  int handle = dos_create(path, FA_ARCH);
  if (handle < 0) return -1;
  if (dos_close(handle) != 0) return -1;
  return dos_open(path, DOS_READWRITE);
}

}  // namespace

int edit_library_comment(const char* library, int32_t entry_position, int32_t index_position) {
  char name[RECORD_NAME_SIZE + 1];
  int handle = open_entry_record(library, entry_position, index_position, DOS_READWRITE, name);
  if (handle < 0) return -1;

  char* answer = ws.path_scratch;
  prompt_line(BLUE, LIGHTCYAN, "Input new comment: ", answer, COMMENT_CAPACITY);
  answer[COMMENT_CAPACITY - 1] = '\0';
  for (char* p = answer; *p != '\0'; ++p) *p = upper_ascii(*p);
  if (std::strcmp(answer, "ESC") == 0) {
    dos_close(handle);
    return 0;
  }

  // The NUL ends the new comment; the old comment's bytes after it stay.
  int length = static_cast<int>(std::strlen(answer));
  bool written = write_at(handle, entry_position + RECORD_COMMENT_OFFSET, answer, length + 1);
  if (!close_written(handle)) written = false;
  if (!written) return fail_and_reindex(library, library);

  LibraryFiles files = library_files(library);
  uint8_t key[1 + 21] = {1};
  std::memcpy(key + 1, answer, static_cast<size_t>(length < 21 ? length : 21));
  int index = dos_open(files.index, DOS_READWRITE);
  if (index < 0) return fail_and_reindex(files.index, library);
  written = write_at(index, index_position, key, sizeof key);
  if (!close_written(index)) written = false;
  if (!written) return fail_and_reindex(files.index, library);

  // The entry count stays: the stamp only takes the library's new time.
  return update_library_stamp(library, 0);
}

int delete_library_spectrum(const char* library, int32_t entry_position, int32_t index_position) {
  char name[RECORD_NAME_SIZE + 1];
  int handle = open_entry_record(library, entry_position, index_position, DOS_READWRITE, name);
  if (handle < 0) return -1;

  char question[96];
  std::snprintf(question, sizeof question, "Ready to delete library spectrum %s. Confirm Y/N", name);
  show_status(RED, LIGHTCYAN, question);
  int answer = upper_ascii(static_cast<char>(wait_key(false, BAR_EMPTY) & 0xFF));
  if (answer != 'Y' && answer != 13) {
    dos_close(handle);
    return -1;
  }

  // A first name byte 0x00 marks the record deleted for every reader.
  name[0] = '\0';
  bool written = write_at(handle, entry_position - RECORD_NAME_SIZE, name, RECORD_NAME_SIZE);
  if (!close_written(handle)) written = false;
  if (!written) {
    fail_and_reindex(library, library);
    return -1;
  }
  // The record is gone; an index that still lists it must be rebuilt.
  if (remove_index_entry(library, index_position) != 0) {
    invalidate_library_stamp(library);
    return 0;
  }
  update_library_stamp(library, -1);
  return 0;
}

int remove_index_entry(const char* library, int32_t index_position) {
  LibraryFiles files = library_files(library);
  char work[PATH_SIZE + 24];
  library_work_file(library, "TMP", work, sizeof work);

  int entries = memory_budget(REWRITE_WANTED, INDEX_ENTRY_SIZE);
  std::vector<uint8_t> buffer(static_cast<size_t>(entries > 0 ? entries : 1) * INDEX_ENTRY_SIZE);
  int index = dos_open(files.index, DOS_READ);
  if (index < 0) {
    report_write_failure(files.index);
    return -1;
  }
  const int32_t length = dos_length(index);
  const int32_t start = index_position - 19;
  if (start < 0 || start % INDEX_ENTRY_SIZE != 0 || start + INDEX_ENTRY_SIZE > length) {
    dos_close(index);
    return -1;
  }
  int output = create_empty(work);
  if (output < 0) {
    dos_close(index);
    report_write_failure(work);
    return -1;
  }
  bool written = copy_span(index, output, 0, start, buffer) &&
                 copy_span(index, output, start + INDEX_ENTRY_SIZE, length, buffer);
  dos_close(index);
  if (!close_written(output)) written = false;
  if (!written) {
    report_write_failure(work);
    dos_delete(work);
    return -1;
  }
  // move_file reports its own failure.
  if (move_file(work, files.index) != 0) {
    dos_delete(work);
    return -1;
  }
  return 0;
}

int update_library_stamp(const char* library, int change) {
  LibraryFiles files = library_files(library);
  DosFind found{};
  if (dos_find_first(library, 0, &found) != 0) return -1;
  dos_find_close(&found);
  int stamp = dos_open(files.stamp, DOS_READWRITE);
  if (stamp < 0) return fail_and_reindex(files.stamp, library);
  IndexStamp kept{};
  if (dos_read(stamp, &kept, sizeof kept) != static_cast<int>(sizeof kept)) {
    // No count to change: the next opening counts afresh.
    dos_close(stamp);
    invalidate_library_stamp(library);
    return -1;
  }
  IndexStamp fresh{found.time, static_cast<int16_t>(kept.entry_count + change)};
  // Time word and count in one write: a stamp is never half new.
  bool written = write_at(stamp, 0, &fresh, sizeof fresh);
  if (!close_written(stamp)) written = false;
  if (!written) return fail_and_reindex(files.stamp, library);
  return 0;
}

int sort_library_index(const char* library) {
  LibraryFiles files = library_files(library);
  char source[PATH_SIZE + 24];
  char sorted[PATH_SIZE + 24];
  library_work_file(library, "TMP", source, sizeof source);
  library_work_file(library, "~SR", sorted, sizeof sorted);
  show_status(RED, LIGHTCYAN, "Sorting, please wait...");

  // The sort consumes its source, so it sorts a copy: the index itself is
  // replaced only by a complete sorted one.
  int index = dos_open(files.index, DOS_READ);
  if (index < 0) {
    report_write_failure(files.index);
    return -1;
  }
  const int32_t length = dos_length(index);
  dos_close(index);
  if (copy_file(files.index, source) != 0) {
    dos_delete(source);
    return -1;
  }
  int output = create_empty(sorted);
  if (output < 0) {
    report_write_failure(sorted);
    dos_delete(source);
    return -1;
  }
  int result = sort_index_file(source, output, INDEX_ENTRY_SIZE, 20, 21, 0);
  bool complete = result == 0 && dos_length(output) == length / INDEX_ENTRY_SIZE * INDEX_ENTRY_SIZE;
  if (!close_written(output)) complete = false;
  dos_delete(source);
  if (!complete) {
    dos_delete(sorted);
    show_status(RED, LIGHTCYAN, "Data left unsorted");
    pause_seconds(1);
    return -1;
  }
  if (move_file(sorted, files.index) != 0) {
    // Whatever the failed move left in place is not trusted.
    dos_delete(sorted);
    invalidate_library_stamp(library);
    return -1;
  }
  return 0;
}

int32_t run_library_command(KeyCode key, const char* library, int32_t entry_position,
                            int32_t index_position) {
  if (key == KEY_F4) edit_library_comment(library, entry_position, index_position);
  if (key == KEY_F7) sort_library_index(library);
  if (key == KEY_F8) delete_library_spectrum(library, entry_position, index_position);
  if (key == KEY_F10) extract_library_spectrum(library, entry_position, index_position);
  // The highlight stays on the spectrum (the sort moves it), or on the place
  // where it was when it is gone.
  int32_t place = (index_position - 19) / INDEX_ENTRY_SIZE;
  LibraryFiles files = library_files(library);
  int index = dos_open(files.index, DOS_READ);
  if (index < 0) return place;
  IndexEntry entry{};
  for (int32_t i = 0; dos_read(index, &entry, INDEX_ENTRY_SIZE) == INDEX_ENTRY_SIZE; ++i) {
    if (entry.entry_position == entry_position) {
      place = i;
      break;
    }
  }
  dos_close(index);
  return place;
}

int load_library_entry(int16_t high, int16_t low, int slot, const char* library,
                       int32_t entry_position, const char* name) {
  if (dos_get_attributes(library) >= 0 && !record_carries_name(library, entry_position, name)) {
    say_index_out_of_date(library);
    return -2;
  }
  return read_library(high, low, slot, library, entry_position, 1) == 0 ? 0 : -1;
}
