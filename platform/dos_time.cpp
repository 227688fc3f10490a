// DOS date and time words (local time, two-second steps) and the attribute
// byte of a host file.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <vector>

#include "platform/dos_internal.h"
#include "platform/platform.h"

namespace dos {

void time_words(const struct timespec& when, uint16_t* time, uint16_t* date) {
  time_t seconds = when.tv_sec;
  struct tm local;
  localtime_r(&seconds, &local);
  int year = local.tm_year + 1900;
  if (year < 1980) {   // DOS dates start in 1980
    year = 1980;
    local.tm_mon = 0;
    local.tm_mday = 1;
    local.tm_hour = local.tm_min = local.tm_sec = 0;
  } else if (year > 2107) {
    year = 2107;
    local.tm_mon = 11;
    local.tm_mday = 31;
    local.tm_hour = 23;
    local.tm_min = 59;
    local.tm_sec = 58;
  }
  if (time) *time = dos_time_word(local.tm_hour, local.tm_min, local.tm_sec);
  if (date) *date = dos_date_word(year, local.tm_mon + 1, local.tm_mday);
}

bool time_from_words(uint16_t time, uint16_t date, struct timespec* when) {
  struct tm local {};
  local.tm_year = dos_date_year(date) - 1900;
  local.tm_mon = dos_date_month(date) - 1;
  local.tm_mday = dos_date_day(date);
  local.tm_hour = dos_time_hour(time);
  local.tm_min = dos_time_minute(time);
  local.tm_sec = dos_time_second(time);
  local.tm_isdst = -1;
  if (local.tm_mon < 0 || local.tm_mon > 11 || local.tm_mday < 1 || local.tm_hour > 23 ||
      local.tm_min > 59 || local.tm_sec > 59)
    return false;
  time_t t = mktime(&local);
  if (t == static_cast<time_t>(-1)) return false;
  when->tv_sec = t;
  when->tv_nsec = 0;
  return true;
}

namespace {

bool in_our_groups(gid_t gid) {
  static const std::vector<gid_t> groups = [] {
    std::vector<gid_t> list(static_cast<size_t>(std::max(getgroups(0, nullptr), 0)));
    const int n = getgroups(static_cast<int>(list.size()), list.data());
    list.resize(static_cast<size_t>(std::max(n, 0)));
    return list;
  }();
  return gid == getegid() || std::find(groups.begin(), groups.end(), gid) != groups.end();
}

// Whether this user may write the file, read from its mode and owners as
// the kernel reads them (the owner's bits for the owner, the group's for a
// member, the others' for everyone else), so that a listing needs no
// further call per file. Root may write what anybody may.
bool mode_lets_us_write(const struct stat& st) {
  const uid_t uid = geteuid();
  if (uid == 0) return (st.st_mode & 0222) != 0;
  if (st.st_uid == uid) return (st.st_mode & S_IWUSR) != 0;
  if (in_our_groups(st.st_gid)) return (st.st_mode & S_IWGRP) != 0;
  return (st.st_mode & S_IWOTH) != 0;
}

}  // namespace

// Read-only: a file this user cannot write, and one nobody may write (as
// DOS shows a file marked so, even to root). A write-protected medium shows
// its files as DOS shows those of a protected floppy: not marked, and a
// write there fails through the critical-error handler.
uint8_t attributes_of(const Entry& entry, const std::string& host_path, const struct stat* st) {
  uint8_t a = 0;
  if (entry.kind == Kind::Directory)
    a |= FA_DIREC;
  else
    a |= FA_ARCH;
  if (entry.hidden) a |= FA_HIDDEN;
  if (entry.kind == Kind::File) {
    struct stat own;
    if (!st && stat(host_path.c_str(), &own) == 0) st = &own;
    if (st && !mode_lets_us_write(*st)) a |= FA_RDONLY;
  }
  return a;
}

}  // namespace dos
