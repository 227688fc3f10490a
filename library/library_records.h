// Private to the library folder: the DLB header check, the record scan and
// the fixed part of a record, shared by the reader, the index builder and
// the library builder's writer.
#pragma once

#include <cstdint>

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
