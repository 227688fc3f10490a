// The browser's listing: every drive and every entry of the current
// directory as IndexEntry records in the work folder's MENU.MDJ, sorted by kind and
// name, or by kind and description.
#include <cstdio>
#include <cstring>
#include <vector>

#include "files/files.h"
#include "library/library.h"

namespace {

constexpr int MIN_BLOCK_ENTRIES = 27;  // every drive and one directory entry

// The error is the one of the call that failed, taken before the clean-up
// calls that follow it can replace it. The list screen then waits for a key.
void report_home_not_writable(const char* path, int error) {
  char message[129];
  std::snprintf(message, sizeof message, "Cannot write %s: %s. Press a key", path, dos_error_text(error));
  show_status(BLUE, LIGHTRED, message);
}

bool write_block(int handle, const uint8_t* block, int count) {
  if (count == 0) return true;
  int bytes = count * INDEX_ENTRY_SIZE;
  return dos_write(handle, block, static_cast<unsigned>(bytes)) == bytes;
}

// The entries, or -1 with error set to the failed write's error.
int write_entries(int handle, uint8_t* block, int capacity, int comment_flag, int& error) {
  int total = list_drives(block);
  int in_block = total;
  DosFind found{};
  if (dos_find_first("*.*", 0x37, &found) != 0) {
    // A folder with nothing in it still lists the drives.
    if (write_block(handle, block, in_block)) return total;
    error = dos_last_error();
    return -1;
  }
  do {
    uint8_t* entry = block + static_cast<size_t>(in_block) * INDEX_ENTRY_SIZE;
    entry[0] = KIND_OTHER;
    entry[19] = KIND_OTHER;
    entry[20] = 0;
    std::snprintf(reinterpret_cast<char*>(entry + 1), 13, "%s", found.name);
    bool directory = (found.attributes & FA_DIREC) != 0;
    if (directory)
      fill_directory_entry(block, in_block);
    else if (is_spectrum_file(found.name))
      fill_spectrum_entry(block, in_block, found, comment_flag);
    else if (is_library_file(found.name))
      fill_library_entry(block, in_block);
    ++total;
    if (++in_block == capacity) {
      if (!write_block(handle, block, in_block)) {
        error = dos_last_error();
        dos_find_close(&found);
        return -1;
      }
      in_block = 0;
    }
  } while (dos_find_next(&found) == 0);
  if (!write_block(handle, block, in_block)) {
    error = dos_last_error();
    return -1;
  }
  return total;
}

}  // namespace

int build_listing(char* mode_string) {
  bool by_description = false;
  int comment_flag = 0;
  if (mode_string[0] == '\0') std::strcpy(mode_string, "*.*");
  if (mode_string[0] == LIST_BY_TYPE || mode_string[0] == LIST_BY_COMMENT) {
    by_description = true;
    comment_flag = mode_string[0] == LIST_BY_COMMENT ? 1 : 0;
    std::strcpy(mode_string, "*.*");
  }

  char listing[PATH_SIZE + 16];
  char sorted[PATH_SIZE + 16];
  std::snprintf(listing, sizeof listing, "%s\\MENU.MDJ", work_folder());
  std::snprintf(sorted, sizeof sorted, "%s\\MENU.~SR", work_folder());

  int output = dos_create(listing, FA_ARCH);
  if (output < 0) {
    report_home_not_writable(listing, dos_last_error());
    return 0;
  }

  int capacity = memory_budget(static_cast<int32_t>(heap_free_bytes()) / INDEX_ENTRY_SIZE,
                               INDEX_ENTRY_SIZE);
  uint8_t* block = nullptr;
  if (capacity >= MIN_BLOCK_ENTRIES)
    block = static_cast<uint8_t*>(heap_alloc(static_cast<unsigned>(capacity) * INDEX_ENTRY_SIZE));
  std::vector<uint8_t> fallback;
  if (block == nullptr) {
    capacity = MIN_BLOCK_ENTRIES;
    fallback.assign(static_cast<size_t>(capacity) * INDEX_ENTRY_SIZE, 0);
  } else {
    std::memset(block, 0, static_cast<size_t>(capacity) * INDEX_ENTRY_SIZE);
  }
  uint8_t* entries = block != nullptr ? block : fallback.data();

  DosFind probe{};
  if (dos_find_first(mode_string, 0x37, &probe) != 0) {
    show_status(BLUE, LIGHTRED, "No files found. Change drive or directory");
    pause_seconds(1);
  } else {
    dos_find_close(&probe);
  }

  int error = DOS_OK;
  int total = write_entries(output, entries, capacity, comment_flag, error);
  if (block != nullptr) heap_release(block);
  bool closed = dos_close(output) == 0;
  if (total >= 0 && !closed) error = dos_last_error();
  if (total < 0 || !closed) {
    report_home_not_writable(listing, error);
    dos_delete(listing);
    return 0;
  }

  int target = dos_create(sorted, FA_ARCH);
  if (target >= 0) {
    dos_close(target);
    target = dos_open(sorted, DOS_READWRITE);
  }
  if (target < 0) {
    report_home_not_writable(sorted, dos_last_error());
    dos_delete(listing);
    return 0;
  }
  dos_set_last_error(DOS_OK);
  int result = by_description ? sort_index_file(listing, target, INDEX_ENTRY_SIZE, 19, 21)
                              : sort_index_file(listing, target, INDEX_ENTRY_SIZE, 0, 13);
  error = dos_last_error();
  closed = dos_close(target) == 0;
  if (result == 0 && !closed) error = dos_last_error();
  bool renamed = result == 0 && closed && dos_rename(sorted, listing) == 0;
  if (result == 0 && closed && !renamed) error = dos_last_error();
  if (!renamed) {
    // The sort's buckets are looked for and removed as it goes: what is
    // left in the error is not always the failing write's.
    if (error == DOS_OK || error == DOS_ENOENT) error = DOS_ENOSPC;
    report_home_not_writable(listing, error);
    dos_delete(sorted);
    dos_delete(listing);
    return 0;
  }
  return total;
}
