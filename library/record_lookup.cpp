// Finding the record of an entry position for the commands that write into
// a library or take a record out of it, and the checks and reports they
// share with the index builder: oversized libraries, companion file names,
// write failures and the stamp that forces a rebuild.
#include <cstdio>
#include <cstring>

#include "library/library.h"
#include "library/library_records.h"

bool refuse_oversized_library(int handle) {
  // dos_length stops at the largest 32-bit position.
  if (dos_length(handle) < INT32_MAX) return false;
  show_status(BLUE, LIGHTRED, "Library file of 2 GB or more: it cannot be used");
  pause_seconds(1);
  return true;
}

LibraryFiles library_files(const char* library) {
  char base[PATH_SIZE];
  strip_extension(library, base);
  LibraryFiles files{};
  std::snprintf(files.index, sizeof files.index, "%s.LDJ", base);
  std::snprintf(files.stamp, sizeof files.stamp, "%s.LCJ", base);
  return files;
}

void library_work_file(const char* library, const char* suffix, char* out, int size) {
  char base[PATH_SIZE];
  strip_extension(library, base);
  char name[PATH_SIZE];
  file_name_of(name, base);
  std::snprintf(out, static_cast<size_t>(size), "%s\\%s.%s", work_folder(), name, suffix);
}

void report_write_failure(const char* path) {
  char message[129];
  std::snprintf(message, sizeof message, "%s: %s", path, dos_error_text(dos_last_error()));
  show_status(BLUE, LIGHTRED, message);
  pause_seconds(1);
}

void invalidate_library_stamp(const char* library) {
  LibraryFiles files = library_files(library);
  dos_delete(files.stamp);
}

int open_library_record(const char* library, int32_t entry_position, int mode,
                        char name[RECORD_NAME_SIZE + 1]) {
  int handle = dos_open(library, mode);
  if (handle < 0) return -2;
  if (!check_library_header(handle) || entry_position < RECORD_MARKER_AND_NAME ||
      entry_position > dos_length(handle)) {
    dos_close(handle);
    return -1;
  }
  // The record begins just before its entry position: taken there when it
  // does, before a scan from further back, where an ordinate byte 0x03 of
  // the previous record could swallow the marker asked for.
  const int32_t after_header = dos_tell(handle);
  const int32_t record_start = entry_position - RECORD_MARKER_AND_NAME;
  if (record_start >= after_header && dos_seek(handle, record_start, DOS_SEEK_SET) == record_start &&
      scan_record_step(handle, name) == ScanStep::found && dos_tell(handle) == entry_position)
    return handle;
  int32_t start = entry_position - RESYNC_BACKOFF;
  dos_seek(handle, start > after_header ? start : after_header, DOS_SEEK_SET);
  for (;;) {
    ScanStep step = scan_record_step(handle, name);
    if (step == ScanStep::end_of_file) break;
    if (step == ScanStep::mismatch) continue;
    int32_t at = dos_tell(handle);
    if (at == entry_position) return handle;
    if (at > entry_position) break;
    // A record before the target (its tail lay inside the back-off): the
    // scan goes on from its name.
  }
  dos_close(handle);
  return -1;
}

namespace {

// The index entry at the index position, when it lies inside the index.
bool read_index_entry(const char* library, int32_t index_position, IndexEntry& entry) {
  LibraryFiles files = library_files(library);
  int handle = dos_open(files.index, DOS_READ);
  if (handle < 0) return false;
  int32_t start = index_position - 19;
  bool inside = start >= 0 && start % INDEX_ENTRY_SIZE == 0 &&
                start + INDEX_ENTRY_SIZE <= dos_length(handle) &&
                dos_seek(handle, start, DOS_SEEK_SET) == start &&
                dos_read(handle, &entry, INDEX_ENTRY_SIZE) == INDEX_ENTRY_SIZE;
  dos_close(handle);
  return inside;
}

}  // namespace

void say_index_out_of_date(const char* library) {
  invalidate_library_stamp(library);
  show_status(BLUE, LIGHTRED, "The library has changed since it was indexed: index rebuilt");
  pause_seconds(1);
}

int open_entry_record(const char* library, int32_t entry_position, int32_t index_position,
                      int mode, char name[RECORD_NAME_SIZE + 1]) {
  IndexEntry entry{};
  if (!read_index_entry(library, index_position, entry) || entry.entry_position != entry_position)
    return -1;
  int handle = open_library_record(library, entry_position, mode, name);
  if (handle == -2) {
    report_write_failure(library);  // not to be opened (or not for writing)
    return -1;
  }
  if (handle < 0) {
    say_index_out_of_date(library);
    return -1;
  }
  if (std::strncmp(name, entry.name, RECORD_NAME_SIZE) != 0) {
    dos_close(handle);
    say_index_out_of_date(library);
    return -1;
  }
  return handle;
}

bool record_carries_name(const char* library, int32_t entry_position, const char* name) {
  char found[RECORD_NAME_SIZE + 1];
  int handle = open_library_record(library, entry_position, DOS_READ, found);
  if (handle < 0) return false;
  dos_close(handle);
  return std::strncmp(found, name, RECORD_NAME_SIZE) == 0;
}
