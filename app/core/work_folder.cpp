// Which folder holds this program's work files: the home for the first
// program on it, a subfolder of the home for each further one.
#include <cstdio>
#include <cstring>

#include "app/core/core.h"

namespace {

constexpr int SPARE_WORK_FOLDERS = 9;
constexpr int SPARE_NAME_LENGTH = 9;          // "\TVWORK.1"
constexpr int LONGEST_WORK_FILE_NAME = 12;    // "\matches.lst"

// "C:" (a root home) is held as "C:\".
void folder_path(const char* folder, char* out, int size) {
  std::snprintf(out, static_cast<size_t>(size), std::strlen(folder) == 2 ? "%s\\" : "%s", folder);
}

bool hold(const char* folder) {
  char path[sizeof ws.work_dir + 2];
  folder_path(folder, path, sizeof path);
  return dos_hold_folder(path) == 0;
}

}  // namespace

const char* work_folder() { return ws.work_dir[0] != '\0' ? ws.work_dir : ws.home_dir; }

bool claim_work_folder() {
  ws.work_dir[0] = '\0';
  if (hold(ws.home_dir)) return true;
  // Work file names are built in the workspace's path buffers.
  if (std::strlen(ws.home_dir) + SPARE_NAME_LENGTH + LONGEST_WORK_FILE_NAME >= sizeof ws.path_scratch)
    return false;
  for (int n = 1; n <= SPARE_WORK_FOLDERS; ++n) {
    char folder[sizeof ws.work_dir];
    const int length = std::snprintf(folder, sizeof folder, "%s\\TVWORK.%d", ws.home_dir, n);
    if (length < 0 || length >= static_cast<int>(sizeof folder)) return false;
    if (dos_get_attributes(folder) < 0) dos_mkdir(folder);
    if (hold(folder)) {
      std::memcpy(ws.work_dir, folder, static_cast<size_t>(length) + 1);
      return true;
    }
  }
  return false;
}
