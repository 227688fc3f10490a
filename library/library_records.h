// Private to the library folder: the DLB header check, the record scan and
// the fixed part of a record, shared by the reader, the index builder and
// the library builder's writer; the names of a library's companion files
// and the reports the maintenance and the index builder share.
#pragma once

#include <cstdint>

#include "library/library.h"

constexpr int RECORD_NAME_SIZE = 6;
constexpr int RECORD_RESERVED_SIZE = 12;
constexpr int RECORD_COMMENT_SIZE = 72;
// Bytes from the point-count field to the first ordinate.
constexpr int RECORD_FIELDS_SIZE = 2 + 2 + 2 + RECORD_RESERVED_SIZE + RECORD_COMMENT_SIZE;
// Bytes from the record's first marker byte to its point-count field.
constexpr int RECORD_MARKER_AND_NAME = 3 + RECORD_NAME_SIZE;

// Reads up to four printable characters of the first line and compares them,
// upper-cased, with "DISP". The handle is left where the header reading
// stopped.
bool check_library_header(int handle);

// One step of the record scan: reads the three marker bytes and the name,
// stopping at the first byte that does not fit (the scan never backs up).
enum class ScanStep { found, mismatch, end_of_file };
ScanStep scan_record_step(int handle, char name[RECORD_NAME_SIZE + 1]);

// The fields after the name: point count, the two wavenumbers, the reserved
// bytes and the comment. false when the file ends inside them.
struct RecordFields {
  int16_t point_count;
  int16_t first_wavenumber;
  int16_t last_wavenumber;
  char comment[RECORD_COMMENT_SIZE];
};
bool read_record_fields(int handle, RecordFields& fields);

inline char upper_ascii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }

// Bytes from the entry position (the point-count field) to the comment.
constexpr int RECORD_COMMENT_OFFSET = 2 + 2 + 2 + RECORD_RESERVED_SIZE;

// Entry positions and the index are 32-bit: a library of 2 GiB or more
// cannot be read to its end. true, after the message, for such a file.
bool refuse_oversized_library(int handle);

// The index ("%s.LDJ") and stamp ("%s.LCJ") of a library, in the current
// directory, and a work file "%s\%s.<suffix>" of home_dir.
struct LibraryFiles {
  char index[PATH_SIZE + 8];
  char stamp[PATH_SIZE + 8];
};
LibraryFiles library_files(const char* library);
void library_work_file(const char* library, const char* suffix, char* out, int size);

// A write into a library, its index or its stamp failed: the system's error
// text for the file, with a one-second pause.
void report_write_failure(const char* path);
// The stamp is removed, so that the next opening rebuilds the index. The
// stamp's time word keeps only even seconds, so a library written within
// the same two seconds as its stamp would otherwise still look current.
void invalidate_library_stamp(const char* library);

// Whether the live record at exactly entry_position carries this six-byte
// name (an index entry's name). false when there is no such record.
bool record_carries_name(const char* library, int32_t entry_position, const char* name);

// The record lookup of the maintenance commands: opens the library in mode,
// checks its header, and scans from RESYNC_BACKOFF bytes before the entry
// position for the record whose name ends exactly there (records found
// before it are passed over). The handle is left at the entry position and
// the name (six bytes and a NUL) filled; -1 when there is no such record,
// -2 when the library cannot be opened in mode.
int open_library_record(const char* library, int32_t entry_position, int mode,
                        char name[RECORD_NAME_SIZE + 1]);

// The record the highlighted list entry names (the index entry at the index
// position, which must carry the entry position), open in mode at its entry
// position; -1 when the entry or its record is not there. A missing record
// or one of another name means the index is out of date: the user is told
// and the stamp removed.
int open_entry_record(const char* library, int32_t entry_position, int32_t index_position,
                      int mode, char name[RECORD_NAME_SIZE + 1]);
// The message for an index that no longer matches its library, and the
// stamp removed so that the next opening rebuilds the index.
void say_index_out_of_date(const char* library);
