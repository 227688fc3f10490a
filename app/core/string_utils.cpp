// Taking file names apart and the small copy routines.
#include <cstring>

#include "app/core/core.h"

char* get_extension(const char* path, char* out) {
  out[0] = 0;
  // Without this test the first dot would count as the separator and the extension would be ".".
  if (std::strcmp(path, "..") == 0) return out;
  const char* name = std::strrchr(path, '\\');
  name = name ? name + 1 : path;
  // The search starts after the last backslash, so a dot in a folder name does not count. The
  // first dot decides: "A.B.SP" gives "B.SP".
  const char* dot = std::strchr(name, '.');
  if (!dot) return out;
  int n = 0;
  for (const char* p = dot + 1; *p; ++p) {
    const char c = *p;
    out[n++] = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
  }
  out[n] = 0;
  return out;
}

bool is_jcamp_extension(const char* upper_extension) {
  return std::strcmp(upper_extension, "DX") == 0 || std::strcmp(upper_extension, "JDX") == 0 ||
         std::strcmp(upper_extension, "JCM") == 0;
}

namespace {
// Extensions of the files the program opens are short; a longer one matches
// none of them.
bool extension_is(const char* path, const char* wanted) {
  char extension[PATH_SIZE];
  const char* name = std::strrchr(path, '\\');
  name = name ? name + 1 : path;
  const char* dot = std::strchr(name, '.');
  // get_extension knows no buffer size, so the length is tested before the call; 79 characters and
  // the terminator just fit.
  if (dot && std::strlen(dot + 1) >= sizeof extension) return false;
  get_extension(path, extension);
  // A null wanted stands for the whole JCAMP-DX group instead of one extension.
  return wanted ? std::strcmp(extension, wanted) == 0 : is_jcamp_extension(extension);
}
}  // namespace

int is_spectrum_file(const char* path) {
  return extension_is(path, "SP") || extension_is(path, nullptr) ? 1 : 0;
}
int is_library_file(const char* path) { return extension_is(path, "DLB") ? 1 : 0; }
int is_computed_result(const char* path) { return extension_is(path, "CAL") ? 1 : 0; }

char* strip_extension(const char* name, char* out) {
  int n = 0;
  // Folders are not split off here, so a dot in a folder name would end the copy there.
  while (name[n] && name[n] != '.') {
    out[n] = name[n];
    ++n;
  }
  out[n] = 0;
  return out;
}

char* file_name_of(char* out, const char* path) {
  // A backslash in the very first position is not a separator.
  const char* last = std::strrchr(path, '\\');
  // "C:\DATA\A.SP" gives "A.SP", while "\A.SP" stays whole.
  const char* name = (last && last != path) ? last + 1 : path;
  std::memmove(out, name, std::strlen(name) + 1);
  return out;
}

int copy_string(const char* source, char* destination) {
  const int n = static_cast<int>(std::strlen(source));
  // The added 1 takes the terminator along, and memmove allows the two strings to overlap.
  std::memmove(destination, source, static_cast<size_t>(n) + 1);
  return n;
}

void copy_bytes(const void* source, void* destination, uint16_t count) {
  std::memmove(destination, source, count);
}
