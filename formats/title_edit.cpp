// Rewriting the title line of a spectrum file: line 9 of a PE SP file, line
// 1 of a JCAMP-DX file (always as a "##TITLE=" line). The file is rebuilt
// in "temp.sp" beside it (in the current directory for the browser's names)
// and renamed over the original only when every byte of the copy has been
// written: on any failure the original is as it was and temp.sp is gone.
#include <cstring>
#include <string>

#include "formats/internal.h"

using namespace formats_detail;

namespace {

constexpr const char* TEMPORARY_NAME = "temp.sp";

void refuse(const char* text) {
  report(1, 12, text);
  pause_seconds(1);
}

void refuse_with_error(int error) { refuse(dos_error_text(error != DOS_OK ? error : DOS_EIO)); }

// Editing temp.sp itself would empty the very file being copied.
bool is_temporary_file(const char* path, const char* temporary) {
  char a[512];
  char b[512];
  return dos_host_path(path, a, sizeof a) && dos_host_path(temporary, b, sizeof b) &&
         std::strcmp(a, b) == 0;
}

// title_line_number: 9 for PE SP, 1 for JCAMP-DX. after_title: where the
// line after the title begins when the type check has found it (a JCAMP-DX
// file may end its lines with a carriage return alone), or -1.
int16_t rewrite_title(const char* path, const std::string& new_line, int title_line_number,
                      int32_t after_title = -1) {
  // Read only: the original is never written, only replaced whole.
  DosFile source(dos_open(path, DOS_READ));
  if (!source.is_open()) {
    refuse_with_error(dos_last_error());
    return -1;
  }
  const int32_t length = dos_length(source.handle());
  const int32_t title_start = offset_after_lines(source.handle(), title_line_number - 1);
  const int32_t rest_start =
      after_title >= 0 ? after_title : offset_after_lines(source.handle(), title_line_number);
  if (length < 0 || title_start < 0 || rest_start < 0 || rest_start >= length) {
    refuse("Can only edit data files");  // no line after the title line
    return -1;
  }
  char temporary_path[PATH_SIZE + 16];
  work_file_beside(path, TEMPORARY_NAME, temporary_path, sizeof temporary_path);
  if (is_temporary_file(path, temporary_path)) {
    refuse_with_error(DOS_EACCES);
    return -1;
  }

  DosFile copy(dos_create(temporary_path, 0));
  if (!copy.is_open()) {
    refuse_with_error(dos_last_error());
    return -1;
  }
  dos_set_last_error(DOS_OK);
  if (title_start > 0) copy_file_range(source.handle(), copy.handle(), 0, title_start);
  bool written = dos_write(copy.handle(), new_line.data(), static_cast<unsigned>(new_line.size())) ==
                 static_cast<int>(new_line.size());
  copy_file_range(source.handle(), copy.handle(), rest_start, length);
  const int64_t expected = int64_t{title_start} + static_cast<int64_t>(new_line.size()) +
                           (int64_t{length} - rest_start);
  written = written && dos_length(copy.handle()) == expected;
  int error = dos_last_error();
  if (dos_close(copy.release()) != 0 && written) {
    written = false;
    error = dos_last_error();
  }
  if (!written) {
    dos_delete(temporary_path);
    refuse_with_error(error != DOS_OK ? error : DOS_ENOSPC);
    return -1;
  }
  source.close();
  if (move_file(temporary_path, path) != 0) {
    dos_delete(temporary_path);
    return -1;
  }
  return 0;
}

// Where line 2 of a JCAMP-DX file begins: after the first line feed, or
// after a carriage return that no line feed follows; -1 when there is none.
int32_t after_first_line(const char* path) {
  DosFile file(dos_open(path, DOS_READ));
  if (!file.is_open()) return -1;
  ByteReader in(file.handle());
  for (int c = in.next(); c >= 0; c = in.next()) {
    if (c == '\n') return static_cast<int32_t>(in.position());
    if (c == '\r' && in.peek() != '\n') return static_cast<int32_t>(in.position());
  }
  return -1;
}

int16_t edit_checked(const char* path, const char* new_title, bool is_sp) {
  char text[TITLE_SIZE + 2];
  int32_t checked = is_sp ? check_sp_file(path, text) : check_dx_file(path, text);
  if (checked == -1) {
    refuse("Can only edit data files");
    return -1;
  }
  if (std::strcmp(new_title, "ESC") == 0) return -1;
  if (is_sp) return rewrite_title(path, std::string(new_title) + "\r\n", 9);
  return rewrite_title(path, "##TITLE= " + std::string(new_title) + "\r\n", 1, after_first_line(path));
}

}  // namespace

int16_t edit_sp_title(const char* path, const char* new_title) {
  return edit_checked(path, new_title, true);
}

int16_t edit_dx_title(const char* path, const char* new_title) {
  return edit_checked(path, new_title, false);
}
