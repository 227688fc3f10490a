// DOS paths: any text through the resolver, the open, the directory search
// and the change of directory. Whatever the text, a path that resolves
// stays inside its drive's folder, and a directory that could be entered
// names itself again.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <initializer_list>

#include "fuzz/fuzz_support.h"
#include "platform/platform.h"

namespace {

std::string drive_c;
std::string drive_d;

// A filled drive_c marks the folders as made, so later inputs return at once. fuzz_start must have
// run, because both roots hang below the scratch folder it creates.
void make_drives() {
  if (!drive_c.empty()) return;
  const std::string root = fuzz_scratch_folder();
  drive_c = root + "/c";
  drive_d = root + "/d";
  const std::string command = "mkdir -p '" + drive_c + "/SUB/DEEP' '" + drive_d + "/Long Folder Name' && "
                              "touch '" + drive_c + "/SUB/A.DX' '" + drive_c + "/carbon dioxide.jdx' '" +
                              drive_d + "/Long Folder Name/x.sp'";
  if (std::system(command.c_str()) != 0) std::abort();
}

// The byte after the prefix must end the path or be a slash: with drive_c at /tmp/x/c,
// /tmp/x/c/SUB passes but /tmp/x/cat does not.
bool inside(const char* host) {
  for (const std::string* folder : {&drive_c, &drive_d}) {
    const size_t n = folder->size();
    if (std::strncmp(host, folder->c_str(), n) == 0 && (host[n] == '\0' || host[n] == '/')) return true;
  }
  return false;
}

// A path that does not resolve passes; only a resolved one outside both folders aborts.
void must_stay_inside(const char* path, const char* what) {
  char host[1024];
  if (dos_host_path(path, host, sizeof host) && !inside(host)) {
    std::fprintf(stderr, "fuzz: %s \"%s\" resolves outside its drive: %s\n", what, path, host);
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_start();
  make_drives();
  // Replaces the map from fuzz_start, where C: was the scratch folder itself.
  dos_set_drive_map(("C=" + drive_c + ";D=" + drive_d).c_str());
  std::string path(reinterpret_cast<const char*>(data), size < 300 ? size : 300);
  // Cuts at the first NUL; without one, find gives npos and the whole text stays.
  path = path.substr(0, path.find('\0'));

  must_stay_inside(path.c_str(), "path");
  const int handle = dos_open(path.c_str(), DOS_READ);
  if (handle >= 0) dos_close(handle);
  dos_get_attributes(path.c_str());
  DosFind found{};
  if (dos_find_first(path.c_str(), 0x37, &found) == 0) {
    // The cap bounds the work for one input, and the search is closed even when entries remain.
    for (int n = 0; n < 50 && dos_find_next(&found) == 0; ++n) {
    }
    dos_find_close(&found);
  }
  if (dos_chdir(path.c_str()) == 0) {
    char cwd[128];
    if (dos_get_cwd(cwd, sizeof cwd) == 0) {
      must_stay_inside(cwd, "current directory");
      char host[1024];
      // must_stay_inside accepts an unresolved path, so resolution is checked separately here.
      if (!dos_host_path(cwd, host, sizeof host)) {
        std::fprintf(stderr, "fuzz: the current directory \"%s\" (after \"%s\") does not resolve\n", cwd,
                     path.c_str());
        std::abort();
      }
    }
  }
  return 0;
}
