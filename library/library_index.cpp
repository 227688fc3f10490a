// The library index (.LDJ) and its stamp (.LCJ): the index is rebuilt when
// the stamp no longer matches the library's time word or the index's size,
// and the user is then offered to sort it by comment.
#include <cstdio>
#include <cstring>
#include <vector>

#include "library/library.h"
#include "library/library_records.h"

namespace {

// index_records' failures besides -1 (not a library).
constexpr int32_t INDEX_WRITE_FAILED = -3;
constexpr int32_t LIBRARY_TOO_LARGE = -4;

int32_t index_records(const char* name, int index_handle);
int32_t refresh_index(const char* name);


void fill_index_entry(IndexEntry& entry, const char* name, int32_t position,
                      const RecordFields& fields) {
  entry.name_kind = 1;
  std::memcpy(entry.name, name, RECORD_NAME_SIZE);
  entry.name[RECORD_NAME_SIZE] = '\0';
  entry.entry_position = position;
  entry.comment_kind = 1;
  for (int i = 0; i < 21; ++i) entry.comment_key[i] = upper_ascii(fields.comment[i]);
  entry.end_byte = 0;
}

bool write_entries(int handle, const IndexEntry* entries, int count) {
  if (count == 0) return true;
  int bytes = count * INDEX_ENTRY_SIZE;
  return dos_write(handle, entries, static_cast<unsigned>(bytes)) == bytes;
}

// Opens a file for reading and writing, creating it empty when it is missing.
int open_or_create(const char* path) {
  int handle = dos_open(path, DOS_READWRITE);
  if (handle >= 0) return handle;
  handle = dos_create(path, FA_ARCH);
  if (handle < 0) return -1;
  dos_close(handle);
  return dos_open(path, DOS_READWRITE);
}

int create_empty(const char* path, int mode) {
  int handle = dos_create(path, FA_ARCH);
  if (handle < 0) return -1;
  dos_close(handle);
  return dos_open(path, mode);
}

// Whole entries in the index file.
int32_t index_entries_in(const char* index) {
  int handle = dos_open(index, DOS_READ);
  if (handle < 0) return 0;
  int32_t entries = dos_length(handle) / INDEX_ENTRY_SIZE;
  dos_close(handle);
  return entries;
}

// The index in record order, into an empty index file. -1 when the library
// is not one.
int rebuild_index(const char* name, const char* index) {
  int handle = create_empty(index, DOS_READWRITE);
  if (handle < 0) return -2;
  int count = index_records(name, handle);
  if (dos_close(handle) != 0 && count >= 0) count = INDEX_WRITE_FAILED;
  return count;
}

// The sort did not end in a sorted index. A partial output never replaces
// the index; when the sort or the move had already consumed the index, it
// is made again in record order, so that the library still opens.
void leave_unsorted(const char* name, const char* index) {
  if (dos_get_attributes(index) < 0) rebuild_index(name, index);
  show_status(RED, LIGHTCYAN, "Data left unsorted");
  pause_seconds(1);
}

void offer_sort(const char* index, const char* base, const char* name) {
  show_status(BLUE, LIGHTCYAN, "Sorting may take some time. Do you want to sort the library? (Y/N)");
  KeyCode key = wait_key(false, BAR_EMPTY);
  char answer = static_cast<char>(key & 0xFF);
  if (answer != 'Y' && answer != 'y') return;
  char file_name[PATH_SIZE];
  file_name_of(file_name, base);
  char work[sizeof ws.work_dir + PATH_SIZE + 8];
  std::snprintf(work, sizeof work, "%s\\%s.~SR", work_folder(), file_name);
  int output = create_empty(work, DOS_READWRITE | DOS_APPEND);
  if (output < 0) {
    leave_unsorted(name, index);
    return;
  }
  show_status(RED, LIGHTCYAN, "Sorting, please wait...");
  int sorted = sort_index_file(index, output, INDEX_ENTRY_SIZE, 20, 21);
  dos_close(output);
  if (sorted != 0) {
    dos_delete(work);
    leave_unsorted(name, index);
    return;
  }
  // move_file has shown its own message when it fails; the sorted copy
  // stays in the work file.
  if (move_file(work, index) != 0) leave_unsorted(name, index);
}


int32_t index_records(const char* name, int index_handle) {
  int handle = dos_open(name, DOS_READ);
  if (!check_library_header(handle)) {
    if (handle >= 0) dos_close(handle);
    return -1;
  }
  if (refuse_oversized_library(handle)) {
    dos_close(handle);
    return LIBRARY_TOO_LARGE;
  }
  int32_t spare = static_cast<int32_t>(heap_free_bytes()) - 2500;
  int capacity = spare >= 2 * INDEX_ENTRY_SIZE ? memory_budget(spare / INDEX_ENTRY_SIZE, INDEX_ENTRY_SIZE) : -1;
  IndexEntry single{};
  IndexEntry* entries = nullptr;
  if (capacity > 0)
    entries = static_cast<IndexEntry*>(heap_alloc(static_cast<unsigned>(capacity) * INDEX_ENTRY_SIZE));
  bool from_heap = entries != nullptr;
  if (!from_heap) {
    entries = &single;
    capacity = 1;
  } else {
    std::memset(entries, 0, static_cast<size_t>(capacity) * INDEX_ENTRY_SIZE);
  }

  int32_t length = dos_length(handle);
  int count = 0;
  int buffered = 0;
  bool written = true;
  while (dos_eof(handle) == 0) {
    char record_name[RECORD_NAME_SIZE + 1];
    ScanStep step = scan_record_step(handle, record_name);
    if (step == ScanStep::end_of_file) break;
    if (step == ScanStep::mismatch) continue;
    int32_t position = dos_tell(handle);
    RecordFields fields;
    if (!read_record_fields(handle, fields)) break;  // the file ends inside the record
    if (fields.point_count <= 0) continue;            // nothing to show: not listed
    fill_index_entry(entries[buffered], record_name, position, fields);
    // Past the ordinates, never past the end of the file.
    int32_t next = dos_tell(handle) + fields.point_count;
    dos_seek(handle, next < length ? next : length, DOS_SEEK_SET);
    ++count;
    if (++buffered == capacity) {
      written = write_entries(index_handle, entries, buffered) && written;
      buffered = 0;
    }
  }
  written = write_entries(index_handle, entries, buffered) && written;
  dos_close(handle);
  if (from_heap) heap_release(entries);
  return written ? count : INDEX_WRITE_FAILED;
}

int32_t refresh_index(const char* name) {
  char base[PATH_SIZE];
  strip_extension(name, base);
  char index[PATH_SIZE + 8];
  char stamp_name[PATH_SIZE + 8];
  std::snprintf(index, sizeof index, "%s.LDJ", base);
  std::snprintf(stamp_name, sizeof stamp_name, "%s.LCJ", base);

  int stamp = open_or_create(stamp_name);
  if (stamp < 0) {
    report_write_failure(stamp_name);
    return 0;
  }
  DosFind found{};
  if (dos_find_first(name, 0, &found) != 0) {
    dos_close(stamp);
    return 0;
  }
  dos_find_close(&found);

  IndexStamp kept{};
  bool stamp_read = dos_read(stamp, &kept, sizeof kept) == static_cast<int>(sizeof kept);
  if (stamp_read && kept.stamp_time == found.time) {
    int existing = dos_open(index, DOS_READ);
    if (existing >= 0) {
      int32_t entries = dos_length(existing) / INDEX_ENTRY_SIZE;
      dos_close(existing);
      if (static_cast<int16_t>(entries) == kept.entry_count) {
        dos_close(stamp);
        return entries;
      }
    }
  }

  show_status(RED, LIGHTCYAN, "Please wait, getting new library configuration...");
  int count = rebuild_index(name, index);
  if (count == -2) {
    dos_close(stamp);
    report_write_failure(index);
    return 0;
  }
  if (count == -1 || count == LIBRARY_TOO_LARGE) {
    dos_close(stamp);
    dos_delete(index);
    dos_delete(stamp_name);
    if (count == -1) {
      show_status(BLUE, LIGHTRED, "Wrong library format");
      pause_seconds(1);
    }
    return 0;
  }
  if (count == INDEX_WRITE_FAILED) {
    // No stamp, so the next opening builds the index again; this time the
    // list offers the entries that reached the disk, and no blank places.
    dos_close(stamp);
    report_write_failure(index);
    dos_delete(stamp_name);
    return index_entries_in(index);
  }
  IndexStamp fresh{found.time, static_cast<int16_t>(count)};
  bool stamped = dos_seek(stamp, 0, DOS_SEEK_SET) == 0 &&
                 dos_write(stamp, &fresh, sizeof fresh) == static_cast<int>(sizeof fresh);
  if (dos_close(stamp) != 0) stamped = false;
  if (!stamped) {
    // The next opening builds the index again: no sort of this one.
    report_write_failure(stamp_name);
    dos_delete(stamp_name);
    return count;
  }
  offer_sort(index, base, name);
  return count;
}

}  // namespace

// The stamp counts entries in 16 bits; a library of more than 32 767 spectra
// keeps its full count everywhere but there, where the count is held as its
// 16-bit field can, and in these two results of the old 16-bit interface.
int16_t build_library_index(const char* name, int index_handle) {
  return static_cast<int16_t>(index_records(name, index_handle));
}

int16_t refresh_library_index(const char* name) { return static_cast<int16_t>(refresh_index(name)); }

// The list screen takes the full count.
int library_listing(char* source) { return refresh_index(source); }
