// What the spectrum writers share: numbers written so that they read back
// exactly, checked writes, and the replacement of a file through a
// temporary one, so that a failed write never leaves a half file in place
// of a good one.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "formats/internal.h"

namespace formats_detail {

std::string number_text(double value) {
  char text[40];
  // Whole numbers as such: "%g" would write 10 as "1e+01".
  if (std::fabs(value) < 1e15 && value == std::trunc(value)) {
    std::snprintf(text, sizeof text, "%.0f", value);
    return text;
  }
  for (int precision = 1; precision <= 17; ++precision) {
    std::snprintf(text, sizeof text, "%.*g", precision, value);
    if (std::strtod(text, nullptr) == value) break;
  }
  return text;
}

bool write_all(int handle, const void* data, size_t count) {
  return dos_write(handle, data, static_cast<unsigned>(count)) == static_cast<int>(count);
}

int replace_file(const char* path, const char* temporary_name,
                 const std::function<bool(int handle)>& write_body) {
  if (path == nullptr || path[0] == '\0') {
    dos_set_last_error(DOS_EINVAL);
    return -1;
  }
  std::string temporary(path);
  size_t cut = temporary.find_last_of("\\:");
  temporary = (cut == std::string::npos ? std::string() : temporary.substr(0, cut + 1)) +
              temporary_name;

  int handle = dos_create(temporary.c_str(), FA_ARCH);
  if (handle < 0) return -1;
  bool written = write_body(handle);
  int error = dos_last_error();
  if (dos_close(handle) != 0 && written) {
    written = false;
    error = dos_last_error();
  }
  // An existing file is replaced only once the new one is complete, in one
  // rename: the name holds the whole old file or the whole new one.
  if (written && dos_replace(temporary.c_str(), path) == 0) return 0;
  if (written) error = dos_last_error();
  dos_delete(temporary.c_str());
  dos_set_last_error(error != DOS_OK ? error : DOS_EIO);
  return -1;
}

}  // namespace formats_detail
