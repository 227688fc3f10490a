// The drive map, the current drive, each drive's current directory and
// volume label, and how they are read from the environment at start-up.
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <cstring>

#include "platform/dos_internal.h"
#include "platform/internal.h"
#include "platform/platform.h"

namespace dos {
namespace {

// Keeps one entry for each drive letter, A at index 0, and the index of the current drive, filled
// once from environment variables. drive(), current_drive() and drive_map_text() start that set-up
// on first use through ensure_init(), while drive_real_folder() reads the table as it stands. An
// empty folder marks a letter as unmapped. Current directories are stored as lists of 8.3 names,
// taken from a host folder at start-up or from a path that resolve() accepted, and joined with
// backslashes when asked for.
Drive drives[DRIVE_COUNT];
int current = 2;   // C:
bool initialised = false;

// Ties a relative folder to the working directory of this moment, so a later change of directory
// does not move the drive. With /work as working directory, "data/" becomes "/work/data"; "/"
// keeps its slash, and an empty folder stays empty, hence unmapped.
std::string absolute_folder(std::string folder) {
  if (folder.empty()) return folder;
  if (folder[0] != '/') {
    char here[PATH_MAX];
    if (getcwd(here, sizeof here)) folder = std::string(here) + "/" + folder;
  }
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return folder;
}

void clear_map() {
  for (Drive& d : drives) d = Drive{};
}

// "C=/path;D=/other" (C:=/path is accepted too).
void parse_map(const char* map) {
  clear_map();
  std::string text = map ? map : "";
  size_t start = 0;
  // The test is <= so that an empty text still ends cleanly after one empty item; the last item
  // sets start to size + 1, which stops the loop.
  while (start <= text.size()) {
    size_t end = text.find(';', start);
    if (end == std::string::npos) end = text.size();
    std::string item = text.substr(start, end - start);
    size_t eq = item.find('=');
    if (eq != std::string::npos && eq >= 1) {
      std::string letter = item.substr(0, eq);
      if (letter.size() == 2 && letter[1] == ':') letter.pop_back();
      char c = letter.size() == 1 ? letter[0] : 0;
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
      // A letter given twice keeps the later folder, and "D=" leaves D unmapped.
      if (c >= 'A' && c <= 'Z') drives[c - 'A'].folder = absolute_folder(item.substr(eq + 1));
    }
    start = end + 1;
  }
}

// Falls back to 2 when nothing is mapped, so the result may name an unmapped drive.
int first_mapped() {
  for (int i = 0; i < DRIVE_COUNT; ++i)
    if (!drives[i].folder.empty()) return i;
  return 2;
}

// Sets a drive's current directory from a host folder inside it, naming
// each level by its 8.3 name. Leaves the root when the folder is outside.
void cwd_from_host(int index, const std::string& host) {
  const std::string& root = drive_real_folder(index);
  if (root.empty()) return;
  char real[PATH_MAX];
  if (!realpath(host.c_str(), real)) return;
  std::string path = real;
  if (path != root) {
    // The slash at the end of the prefix keeps /data2 from passing as a folder inside /data.
    std::string prefix = root == "/" ? "/" : root + "/";
    if (path.compare(0, prefix.size(), prefix) != 0) return;
  }
  // Root /data and path /data/sub/x leave "sub/x"; a path equal to the root leaves nothing, which
  // gives an empty name list, the drive's root.
  std::string rest = path.size() > root.size() ? path.substr(root == "/" ? 1 : root.size() + 1) : "";
  std::vector<std::string> names;
  std::string folder = drives[index].folder;
  size_t start = 0;
  while (start < rest.size()) {
    size_t end = rest.find('/', start);
    if (end == std::string::npos) end = rest.size();
    std::string part = rest.substr(start, end - start);
    auto list = listing(folder, root);
    const Entry* found = nullptr;
    if (list)
      for (const Entry& e : list->entries)
        if (e.host == part) found = &e;
    // One level that is not listed as a directory abandons the whole walk, and the directory set
    // before stays.
    if (!found || found->kind != Kind::Directory) return;
    names.push_back(found->dos);
    folder += "/" + part;
    start = end + 1;
  }
  drives[index].cwd = names;
}

// TELVAN_CWD="C:\SUB\DIR": the current drive and directory a parent handed down.
void cwd_from_dos(const char* text) {
  if (!text || !text[0]) return;
  std::string s = text;
  char c = s[0];
  if (s.size() < 2 || s[1] != ':') return;
  if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  if (c < 'A' || c > 'Z' || drives[c - 'A'].folder.empty()) return;
  // The drive is switched before the directory is looked up, so it stays switched even if the
  // directory is gone.
  current = c - 'A';
  Resolved r;
  // A path without a leading slash is taken from the root: "C:SUB" becomes "C:\SUB", and a bare
  // "C:" becomes "C:\".
  std::string path = s.size() > 2 && (s[2] == '\\' || s[2] == '/') ? s : s.substr(0, 2) + "\\" + s.substr(2);
  if (resolve(path.c_str(), r) == 0 && (r.is_root() || (r.entry && r.entry->kind == Kind::Directory))) {
    std::vector<std::string> cwd = r.dos_dir;
    if (!r.is_root()) cwd.push_back(r.entry->dos);
    drives[current].cwd = cwd;
  }
  // A directory that could not be resolved must not show up as an error of the program's first DOS
  // call.
  dos_set_last_error(DOS_OK);
}

}  // namespace

// The index is not checked here; drive_mapped() tests the range before it calls this.
Drive& drive(int index) {
  ensure_init();
  return drives[index];
}
int current_drive() {
  ensure_init();
  return current;
}
bool drive_mapped(int index) { return index >= 0 && index < DRIVE_COUNT && !drive(index).folder.empty(); }

// The resolved path is cached on first success. A failed realpath() returns an empty string and is
// tried again at the next call.
const std::string& drive_real_folder(int index) {
  Drive& d = drives[index];
  if (d.real_folder.empty() && !d.folder.empty()) {
    char real[PATH_MAX];
    if (realpath(d.folder.c_str(), real)) d.real_folder = real;
  }
  return d.real_folder;
}

// Writes the map in the form parse_map() reads, letters in ascending order and unmapped ones left
// out.
std::string drive_map_text() {
  ensure_init();
  std::string text;
  for (int i = 0; i < DRIVE_COUNT; ++i) {
    if (drives[i].folder.empty()) continue;
    if (!text.empty()) text += ';';
    text += static_cast<char>('A' + i);
    text += '=';
    text += drives[i].folder;
  }
  return text;
}

void ensure_init() {
  if (!initialised) dos_init_from_environment();
}

}  // namespace dos

using namespace dos;

void dos_init_from_environment() {
  if (initialised) return;
  // Set before the work starts, so that an accessor reached during set-up does not begin it again.
  initialised = true;
  char here[PATH_MAX];
  std::string start_dir = getcwd(here, sizeof here) ? here : "/";
  const char* map = getenv("TELVAN_DRIVES");
  if (map && map[0]) {
    parse_map(map);
  } else {
    clear_map();
    const char* home = getenv("TELVAN_HOME");
    drives[2].folder = absolute_folder(home && home[0] ? home : start_dir);
    const char* user_home = getenv("HOME");
    if (user_home && user_home[0]) drives[3].folder = absolute_folder(user_home);
    drives[4].folder = "/";
  }
  for (int i = 0; i < DRIVE_COUNT; ++i) {
    char name[] = "TELVAN_LABEL_X";
    name[13] = static_cast<char>('A' + i);
    if (const char* label = getenv(name)) drives[i].label = upper(label).substr(0, 11);
  }
  // C is preferred when mapped, otherwise the lowest mapped letter is used.
  current = drives[2].folder.empty() ? first_mapped() : 2;
  const char* handed = getenv("TELVAN_CWD");
  if (handed && handed[0]) {
    cwd_from_dos(handed);
  } else if (!drives[current].folder.empty()) {
    cwd_from_host(current, start_dir);
  }
}

int dos_get_drive() { return current_drive(); }

// Returns the number of drives whether or not the switch happened; a caller learns the outcome
// from dos_get_drive().
int dos_set_drive(int index) {
  if (drive_mapped(index)) current = index;
  return DRIVE_COUNT;
}

void dos_set_drive_map(const char* map) {
  // Keeps a later ensure_init() from replacing this map with the environment's.
  initialised = true;
  parse_map(map);
  current = first_mapped();
}

// The pointer refers to the table's own string, so it must not be kept across a change of the map.
const char* dos_drive_folder(int index) {
  if (!drive_mapped(index)) return nullptr;
  return drives[index].folder.c_str();
}

void dos_set_volume_label(int index, const char* label) {
  if (index < 0 || index >= DRIVE_COUNT) return;
  drive(index).label = label ? upper(label).substr(0, 11) : "";
}

int dos_get_drive_cwd(int drive_plus_one, char* buf, int size) {
  int index = drive_plus_one == 0 ? current_drive() : drive_plus_one - 1;
  if (!drive_mapped(index)) return fail(DOS_EINVAL);
  std::string path = std::string(1, static_cast<char>('A' + index)) + ":\\";
  const auto& cwd = drives[index].cwd;
  for (size_t i = 0; i < cwd.size(); ++i) path += (i ? "\\" : "") + cwd[i];
  // The buffer is left untouched unless the text and its terminator fit: "C:\SUB\DIR" needs 11
  // bytes.
  if (!buf || size <= 0 || path.size() + 1 > static_cast<size_t>(size)) return fail(DOS_EINVAL);
  memcpy(buf, path.c_str(), path.size() + 1);
  return 0;
}

int dos_get_cwd(char* buf, int size) { return dos_get_drive_cwd(0, buf, size); }

int dos_chdir(const char* path) {
  Resolved r;
  if (resolve(path, r) != 0) return -1;
  std::vector<std::string> cwd = r.dos_dir;
  if (!r.is_root()) {
    if (!r.entry) return fail(DOS_ENOPATH);
    if (r.entry->kind != Kind::Directory) return fail(DOS_ENOPATH);
    cwd.push_back(r.entry->dos);
  }
  // Counts the text dos_get_drive_cwd() would build: 3 for "C:\", then the names and the
  // backslashes between them, so SUB and DIR give 3 + 3 + 4 = 10.
  size_t length = 3;
  for (size_t i = 0; i < cwd.size(); ++i) length += cwd[i].size() + (i ? 1 : 0);
  if (length > MAX_DOS_PATH) return fail(DOS_ENOPATH);
  // Only the directory of the drive named in the path changes; the current drive stays.
  drives[r.drive].cwd = cwd;
  return 0;
}
