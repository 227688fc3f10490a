// F10 of the library contents screen: the highlighted record written out as
// a spectrum file at its full resolution, its comment as the title. The
// user names the file; JCAMP-DX for the extensions DX, JDX and JCM, PE SP
// for any other (SP when none is typed).
#include <cstdio>
#include <cstring>
#include <vector>

#include "formats/formats.h"
#include "library/library.h"
#include "library/library_records.h"

namespace {

// Ordinate bytes are transmittance on a 1..255 scale (0 read as 1):
// 255 is 100 %T.
constexpr double TRANSMITTANCE_PER_BYTE = 1.0 / 255.0;

struct ExtractedRecord {
  RecordFields fields;
  char title[RECORD_COMMENT_SIZE + 1];
  std::vector<int32_t> ordinates;
};

bool read_record(int handle, ExtractedRecord& out) {
  bool read = read_record_fields(handle, out.fields) && out.fields.point_count > 0;
  if (read) {
    std::vector<uint8_t> bytes(static_cast<size_t>(out.fields.point_count));
    read = dos_read(handle, bytes.data(), static_cast<unsigned>(bytes.size())) ==
           static_cast<int>(bytes.size());
    for (uint8_t b : bytes) out.ordinates.push_back(b == 0 ? 1 : b);
  }
  size_t length = strnlen(out.fields.comment, RECORD_COMMENT_SIZE);
  std::memcpy(out.title, out.fields.comment, length);
  out.title[length] = '\0';
  return read;
}

bool destination_is_empty(const char* path) {
  DosFind found{};
  if (dos_find_first(path, 0, &found) != 0) return false;
  dos_find_close(&found);
  return found.size == 0;
}

bool is_jcamp_name(const char* path) {
  char extension[16];
  get_extension(path, extension);
  return std::strcmp(extension, "DX") == 0 || std::strcmp(extension, "JDX") == 0 ||
         std::strcmp(extension, "JCM") == 0;
}

}  // namespace

int extract_library_spectrum(const char* library, int32_t entry_position, int32_t index_position) {
  char name[RECORD_NAME_SIZE + 1];
  int handle = open_entry_record(library, entry_position, index_position, DOS_READ, name);
  if (handle < 0) return -1;
  ExtractedRecord record{};
  bool read = read_record(handle, record);
  dos_close(handle);
  if (!read) {
    show_status(BLUE, LIGHTRED, "Cannot read the library spectrum");
    pause_seconds(1);
    return -1;
  }

  char* destination = ws.text_scratch;
  ask_destination(destination, static_cast<int>(sizeof ws.text_scratch), "SP");
  if (std::strcmp(destination, "ESC") == 0) return 1;

  // The empty file the destination prompt made holds nothing to keep: the
  // new file takes its name directly.
  if (destination_is_empty(destination)) dos_delete(destination);

  // Ordinate k lies at first - k * spacing, spacing = (first - last) / N.
  const int n = record.fields.point_count;
  const double first = record.fields.first_wavenumber;
  const double spacing = (first - record.fields.last_wavenumber) / n;
  const double last = first - spacing * (n - 1);
  int result;
  if (is_jcamp_name(destination)) {
    DxFileContents contents{record.title, false, first, last, TRANSMITTANCE_PER_BYTE,
                            record.ordinates};
    result = write_dx_file(destination, contents);
  } else {
    SpFileContents contents{record.title, false, first, last, 100.0 * TRANSMITTANCE_PER_BYTE,
                            record.ordinates};
    result = write_sp_file(destination, contents);
  }
  if (result != 0) {
    int error = dos_last_error();
    // No empty file is left behind; a file the user chose to overwrite is
    // kept as it was.
    if (destination_is_empty(destination)) dos_delete(destination);
    dos_set_last_error(error);
    report_write_failure(destination);
    return -1;
  }
  char message[sizeof ws.text_scratch + 24];
  std::snprintf(message, sizeof message, "Spectrum written to %s", destination);
  show_status(RED, LIGHTCYAN, message);
  pause_seconds(1);
  return 0;
}
