// The DLB header check, the record scan, the fixed fields of a record, and
// the writer the library builder uses.
#include <cstring>
#include <vector>

#include "library/library.h"
#include "library/library_records.h"

namespace {

// Turns the bytes of a DLB library into record fields and back. Reading goes from
// check_library_header through repeated scan_record_step calls to read_record_fields, which picks
// up exactly where a found record's name ends. The writer builds the same layout in one buffer:
// the marker 03 00 00, six name bytes, 90 bytes of fields, then one byte per ordinate. Numbers are
// 16-bit with the low byte first on both sides, so the two helpers must change together.
int16_t int16_at(const uint8_t* bytes) { return static_cast<int16_t>(bytes[0] | (bytes[1] << 8)); }

void put_int16(uint8_t* out, int16_t value) {
  out[0] = static_cast<uint8_t>(value & 0xFF);
  out[1] = static_cast<uint8_t>((static_cast<uint16_t>(value) >> 8) & 0xFF);
}

}  // namespace

bool check_library_header(int handle) {
  if (handle < 0) return false;
  char header[8] = {};
  if (read_text_line(handle, header, 4) != 4) return false;
  for (int i = 0; i < 4; ++i) header[i] = upper_ascii(header[i]);
  return std::memcmp(header, "DISP", 4) == 0;
}

// After found, the handle stands at the point-count field. After mismatch the bytes read stay
// consumed and name may be partly meaningless, so the next step simply goes on from there.
ScanStep scan_record_step(int handle, char name[RECORD_NAME_SIZE + 1]) {
  static constexpr int marker[3] = {0x03, 0x00, 0x00};
  for (int expected : marker) {
    int byte = dos_read_byte(handle);
    if (byte < 0) return ScanStep::end_of_file;
    if (byte != expected) return ScanStep::mismatch;
  }
  int got = dos_read(handle, name, RECORD_NAME_SIZE);
  if (got != RECORD_NAME_SIZE) return ScanStep::end_of_file;
  name[RECORD_NAME_SIZE] = '\0';
  unsigned char first = static_cast<unsigned char>(name[0]);
  return (first >= 0x20 && first <= 0x7E) ? ScanStep::found : ScanStep::mismatch;
}

// Fields stay untouched unless all 90 bytes arrive. The comment gets no NUL of its own, so its
// users must stop at RECORD_COMMENT_SIZE.
bool read_record_fields(int handle, RecordFields& fields) {
  // One read for all of them; a file that ends inside them gives fewer.
  uint8_t bytes[RECORD_FIELDS_SIZE];
  if (dos_read(handle, bytes, RECORD_FIELDS_SIZE) != RECORD_FIELDS_SIZE) return false;
  fields.point_count = int16_at(bytes);
  fields.first_wavenumber = int16_at(bytes + 2);
  fields.last_wavenumber = int16_at(bytes + 4);
  std::memcpy(fields.comment, bytes + 6 + RECORD_RESERVED_SIZE, RECORD_COMMENT_SIZE);
  return true;
}

int write_library_header(int handle) {
  static const char header[] = "DISP spectral library\r\n";
  int length = static_cast<int>(std::strlen(header));
  return dos_write(handle, header, length) == length ? 0 : -1;
}

int write_library_record(int handle, const LibraryRecordContents& record) {
  if (record.point_count <= 0 || record.ordinates == nullptr) return -1;
  // The zero fill supplies the last two marker bytes, the reserved bytes and the tail of a short
  // comment. With 100 points the size is 3 + 6 + 90 + 100 = 199.
  std::vector<uint8_t> bytes(3 + RECORD_NAME_SIZE + RECORD_FIELDS_SIZE + record.point_count, 0);
  uint8_t* p = bytes.data();
  p[0] = 0x03;
  p += 3;
  for (int i = 0; i < RECORD_NAME_SIZE; ++i) {
    char c = record.name[i];
    if (c == '\0') {
      for (; i < RECORD_NAME_SIZE; ++i) p[i] = ' ';
      break;
    }
    p[i] = static_cast<uint8_t>(c);
  }
  // A record whose name starts with an unprintable byte counts as deleted.
  if (p[0] < 0x20 || p[0] > 0x7E) p[0] = '_';
  p += RECORD_NAME_SIZE;
  put_int16(p, record.point_count);
  put_int16(p + 2, record.first_wavenumber);
  put_int16(p + 4, record.last_wavenumber);
  p += 6 + RECORD_RESERVED_SIZE;
  if (record.comment != nullptr) {
    size_t length = strnlen(record.comment, RECORD_COMMENT_SIZE);
    std::memcpy(p, record.comment, length);
  }
  p += RECORD_COMMENT_SIZE;
  // Raising 0 to 1 keeps zero bytes out of the ordinates, so they can never contain the marker 03
  // 00 00 that the scan looks for.
  for (int k = 0; k < record.point_count; ++k) p[k] = record.ordinates[k] == 0 ? 1 : record.ordinates[k];
  int size = static_cast<int>(bytes.size());
  return dos_write(handle, bytes.data(), static_cast<unsigned>(size)) == size ? 0 : -1;
}
