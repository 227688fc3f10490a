// A library record read back whole, ordinate by ordinate, for exporting
// its data (tvinfo --csv): the record found exactly at its entry position.
#include <cstring>

#include "library/library.h"
#include "library/library_records.h"

int read_library_record_data(const char* library, int32_t entry_position, LibraryRecordData& out) {
  out = LibraryRecordData{};
  const int handle = open_library_record(library, entry_position, DOS_READ, out.name);
  if (handle < 0) return -1;
  RecordFields fields{};
  bool read = read_record_fields(handle, fields) && fields.point_count > 0;
  if (read) {
    out.ordinates.resize(static_cast<size_t>(fields.point_count));
    read = dos_read(handle, out.ordinates.data(), static_cast<unsigned>(out.ordinates.size())) ==
           static_cast<int>(out.ordinates.size());
    // A byte of 0 reads as 1, as the reader takes it.
    for (uint8_t& b : out.ordinates)
      if (b == 0) b = 1;
  }
  dos_close(handle);
  if (!read) return -1;
  const size_t length = strnlen(fields.comment, RECORD_COMMENT_SIZE);
  std::memcpy(out.comment, fields.comment, length);
  out.comment[length] = '\0';
  out.first_wavenumber = fields.first_wavenumber;
  out.last_wavenumber = fields.last_wavenumber;
  return 0;
}
