// The entries of the browser's listing: drives, directories, libraries and
// spectrum files, each an IndexEntry of the kind that orders it.
#include <cstdio>
#include <cstring>

#include "files/files.h"
#include "formats/formats.h"
#include "library/library.h"

namespace {

uint8_t* entry_at(uint8_t* block, int index) { return block + static_cast<size_t>(index) * INDEX_ENTRY_SIZE; }

// Byte 0 leads the key for the order by name and byte 19 the key for the order by description, so
// one entry can be grouped differently in each. The description is cut to 21 characters.
void set_kind(uint8_t* entry, uint8_t name_kind, uint8_t comment_kind, const char* description) {
  entry[0] = name_kind;
  entry[19] = comment_kind;
  std::snprintf(reinterpret_cast<char*>(entry + 20), 22, "%s", description);
}

// Names may run on over the position field into byte 18.
void set_name(uint8_t* entry, const char* name) {
  std::snprintf(reinterpret_cast<char*>(entry + 1), 18, "%s", name);
}

}  // namespace

// Tries to select each letter in turn and keeps those where the selection holds. Entries are
// packed by count, so skipped letters leave no gaps.
int list_drives(uint8_t* entry_block) {
  int original = dos_get_drive();
  int count = 0;
  for (int drive = 0; drive < 26; ++drive) {
    dos_set_drive(drive);
    if (dos_get_drive() != drive) continue;
    uint8_t* entry = entry_at(entry_block, count);
    char name[18];
    std::snprintf(name, sizeof name, "%c:", 'A' + drive);
    if (drive == original) {
      DosFind label{};
      if (dos_find_first("*.*", FA_LABEL, &label) == 0) {
        std::snprintf(name, sizeof name, "%c: %.13s", 'A' + drive, label.name);
        dos_find_close(&label);
      }
      // By name the current drive stays among the other drives; by description its kind sets it
      // apart.
      set_kind(entry, KIND_DRIVE, KIND_CURRENT_DRIVE, "<CURRENT DRIVE>");
    } else {
      set_kind(entry, KIND_DRIVE, KIND_DRIVE, "<DRIVE>");
    }
    set_name(entry, name);
    ++count;
  }
  // write_entries searches "*.*" right after this call, so the drive selected at entry must be
  // current again.
  dos_set_drive(original);
  return count;
}

void fill_directory_entry(uint8_t* entry_block, int index) {
  uint8_t* entry = entry_at(entry_block, index);
  const char* name = reinterpret_cast<const char*>(entry + 1);
  if (std::strcmp(name, ".") == 0) {
    char path[PATH_SIZE + 2] = {};
    dos_get_cwd(path, sizeof path);
    char shown[16];
    size_t length = std::strlen(path);
    // A longer path keeps its first 3 and last 9 characters: "C:\DATA\SPECTRA\RUN1" becomes
    // "C:\..CTRA\RUN1", 14 in all.
    if (length <= 14)
      std::memcpy(shown, path, length + 1);
    else
      std::snprintf(shown, sizeof shown, "%.3s..%s", path, path + length - 9);
    set_name(entry, shown);
    // Kind 1 equals KIND_DRIVE, which groups the current directory with the drives, not with the
    // subdirectories.
    set_kind(entry, 1, 1, "<CURRENT DIRECTORY>");
  } else if (std::strcmp(name, "..") == 0) {
    set_kind(entry, KIND_DIRECTORY, KIND_DIRECTORY, "<PARENT DIRECTORY>");
  } else {
    set_kind(entry, KIND_DIRECTORY, KIND_DIRECTORY, "<SUBDIRECTORY>");
  }
}

void fill_library_entry(uint8_t* entry_block, int index) {
  set_kind(entry_at(entry_block, index), KIND_LIBRARY, KIND_LIBRARY, "* LIBRARY *");
}

void fill_spectrum_entry(uint8_t* entry_block, int index, const DosFind& found, int comment_flag) {
  uint8_t* entry = entry_at(entry_block, index);
  char extension[16];
  get_extension(found.name, extension);
  if (std::strcmp(extension, "SP") == 0)
    set_kind(entry, KIND_PE, KIND_PE, "- PE SPECTRA -");
  else
    set_kind(entry, KIND_JCAMP, KIND_JCAMP, "- JCAMP SPECTRA -");
  // Without the flag the kind set from the extension stands; with it, both kinds below are
  // replaced.
  if (comment_flag == 0) return;
  char title[TITLE_SIZE + 60] = {};
  check_spectrum_file(found.name, title);
  title[20] = '\0';
  // Titled files of both formats share KIND_PE, so they sort together by title. A title left empty
  // gives KIND_NO_COMMENT, a separate group.
  if (title[0] != '\0')
    set_kind(entry, KIND_PE, KIND_PE, title);
  else
    set_kind(entry, KIND_NO_COMMENT, KIND_NO_COMMENT, "No comment");
}
