// Shared pieces of the DOS services (drives, names, the resolver, errors).
// Only the platform/dos_*, process and printer files include this.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace dos {

constexpr int DRIVE_COUNT = 26;
constexpr int MAX_DOS_PATH = 79;   // longest full DOS path the layer hands out

// --- errors (dos_errors.cpp) ----------------------------------------------
// Sets the last error and returns -1, so failures read `return fail(E);`.
int fail(int error);
// Maps a host errno to the DOS error number.
int error_from_errno(int host_errno);
// Calls the installed critical-error handler (if any).
void critical_error(int code, int device_word);
// Critical error codes as the handler receives them.
constexpr int CE_WRITE_PROTECT = 0;
constexpr int CE_NOT_READY = 2;
constexpr int CE_WRITE_FAULT = 10;
constexpr int CE_READ_FAULT = 11;
constexpr int CE_GENERAL_FAILURE = 12;
constexpr int CE_DEVICE = 0x8000;   // device word bit: not a disk
// Reports a failed host call on a drive: write protect and I/O errors go
// through the critical-error handler first. Returns -1.
int fail_host(int host_errno, int drive, bool writing);

// --- injected failures (dos_faults.cpp) ----------------------------------
// Counts one write-type call; returns the host errno it must fail with, or
// 0 when it goes ahead.
int injected_write_failure();

// --- drives (dos_drives.cpp) ----------------------------------------------
struct Drive {
  std::string folder;                // host folder, empty when unmapped
  std::vector<std::string> cwd;      // current directory, as 8.3 names
  std::string label;                 // volume label, empty for none
  std::string real_folder;           // realpath of folder, cached
};
void ensure_init();
Drive& drive(int index);             // 0 = A
int current_drive();
bool drive_mapped(int index);
// The drive map in TELVAN_DRIVES syntax (for children).
std::string drive_map_text();
// realpath of the drive's folder, or "" when it does not exist.
const std::string& drive_real_folder(int index);

// --- names and folder listings (dos_names.cpp) ----------------------------
enum class Kind : uint8_t { File, Directory, Other };
struct Entry {
  std::string host;      // name on disk
  std::string dos;       // 8.3 name shown, upper case
  Kind kind;
  bool hidden;           // host dot-file
};
struct Listing {
  std::vector<Entry> entries;                        // in host byte order
  std::unordered_map<std::string, size_t> by_dos;    // 8.3 name -> entry
  const Entry* find(const std::string& dos_name) const;
};
// The listing of a host folder, cached by the folder's modification time.
// real_root: the drive's real folder; symlinks leading out of it are left
// out. Returns nullptr when the folder cannot be read (errno set).
std::shared_ptr<const Listing> listing(const std::string& host_folder, const std::string& real_root);
void forget_listing(const std::string& host_folder);
// True when name is an 8.3 name DOS accepts (any case).
bool valid_short_name(const std::string& name);
std::string upper(std::string s);
// Assigns the shown 8.3 names of a folder's host names (sorted bytewise).
void assign_names(std::vector<Entry>& entries);
// DOS wildcard match of an 8.3 name against a pattern (* and ?).
bool wildcard_match(const std::string& pattern, const std::string& name);

// --- the resolver (dos_resolve.cpp) ---------------------------------------
struct Resolved {
  int drive = -1;
  std::vector<std::string> dos_dir;    // 8.3 names of the parent folder
  std::string host_dir;                // host path of the parent folder
  std::string name;                    // last part as given, upper case ("" for the root)
  const Entry* entry = nullptr;        // the last part when it exists
  std::shared_ptr<const Listing> dir_listing;   // keeps entry alive
  bool is_root() const { return name.empty(); }
  std::string host_path() const;       // host path of the last part
  std::string dos_path() const;        // full DOS path of the last part
};
enum class Device { None, Nul, Prn };
// Resolves a DOS path. Fails (-1, last error set) when the drive is unmapped
// or not ready, or a folder on the way is missing. The last part need not
// exist (entry == nullptr then).
int resolve(const char* path, Resolved& out);
Device device_of(const std::string& last_part);

// --- time (dos_time.cpp) --------------------------------------------------
void time_words(const struct timespec& when, uint16_t* time, uint16_t* date);
bool time_from_words(uint16_t time, uint16_t date, struct timespec* when);
uint8_t attributes_of(const Entry& entry, const std::string& host_path, const struct stat* st = nullptr);

// --- handles (dos_handles.cpp) -------------------------------------------
// dos_open of a path already resolved.
int open_resolved(const Resolved& r, int mode);
// Writes every handle's pending bytes (before another program starts).
void flush_all_handles();

// --- the printer (printer.cpp) --------------------------------------------
// Adds bytes to the current print job; -1 (after the critical-error handler)
// when the printer is not ready.
int printer_write(const void* data, unsigned count);

}  // namespace dos
