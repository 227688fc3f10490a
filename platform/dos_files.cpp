// Whole-file operations by path: delete, rename, replace, make and remove
// a directory, and the attribute byte.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <cstdio>

#include "platform/dos_internal.h"
#include "platform/platform.h"

using namespace dos;

namespace {

// A new name in a folder: the name must be one DOS accepts and must not be
// taken (by a file or by a device name).
int check_new_name(const Resolved& r) {
  if (r.is_root() || device_of(r.name) != Device::None) return fail(DOS_EACCES);
  if (r.entry) return fail(DOS_EACCES);
  if (!valid_short_name(r.name)) return fail(DOS_ENAME);
  return 0;
}

bool is_current_directory(const Resolved& r) {
  std::vector<std::string> path = r.dos_dir;
  path.push_back(r.entry->dos);
  const auto& cwd = drive(r.drive).cwd;
  return cwd.size() >= path.size() && std::equal(path.begin(), path.end(), cwd.begin());
}

}  // namespace

int dos_delete(const char* path) {
  Resolved r;
  if (resolve(path, r) != 0) return -1;
  if (r.is_root() || device_of(r.name) != Device::None) return fail(DOS_EACCES);
  if (!r.entry) return fail(DOS_ENOENT);
  if (r.entry->kind != Kind::File) return fail(DOS_EACCES);
  if (int injected = injected_write_failure()) return fail_host(injected, r.drive, true);
  // A read-only file stays, as DOS keeps it.
  if (r.entry->kind == Kind::File && (attributes_of(*r.entry, r.host_path()) & FA_RDONLY)) return fail(DOS_EACCES);
  if (unlink(r.host_path().c_str()) != 0) return fail_host(errno, r.drive, true);
  forget_listing(r.host_dir);
  return 0;
}

int dos_rename(const char* old_path, const char* new_path) {
  Resolved from, to;
  if (resolve(old_path, from) != 0) return -1;
  if (from.is_root() || device_of(from.name) != Device::None) return fail(DOS_EACCES);
  if (!from.entry) return fail(DOS_ENOENT);
  if (from.entry->kind == Kind::Other) return fail(DOS_EACCES);
  if (resolve(new_path, to) != 0) return -1;
  if (to.drive != from.drive) return fail(DOS_ENOTSAME);
  if (check_new_name(to) != 0) return -1;
  if (from.entry->kind == Kind::Directory && to.host_dir != from.host_dir) return fail(DOS_EACCES);
  if (int injected = injected_write_failure()) return fail_host(injected, from.drive, true);
  std::string target = to.host_dir + "/" + to.name;
  // renameat2 with RENAME_NOREPLACE would be atomic; link/unlink is not
  // possible for folders, so the check above and rename() do the job.
  if (rename(from.host_path().c_str(), target.c_str()) != 0) return fail_host(errno, from.drive, true);
  forget_listing(from.host_dir);
  forget_listing(to.host_dir);
  return 0;
}

int dos_replace(const char* new_file, const char* target) {
  Resolved from, to;
  if (resolve(new_file, from) != 0) return -1;
  if (from.is_root() || device_of(from.name) != Device::None) return fail(DOS_EACCES);
  if (!from.entry) return fail(DOS_ENOENT);
  if (from.entry->kind != Kind::File) return fail(DOS_EACCES);
  if (resolve(target, to) != 0) return -1;
  if (to.drive != from.drive) return fail(DOS_ENOTSAME);
  if (to.is_root() || device_of(to.name) != Device::None) return fail(DOS_EACCES);
  std::string destination;
  if (to.entry) {
    if (to.entry->kind != Kind::File) return fail(DOS_EACCES);
    destination = to.host_path();
    if (destination == from.host_path()) return fail(DOS_EACCES);
    // A read-only file stays, as DOS keeps it.
    if (attributes_of(*to.entry, destination) & FA_RDONLY) return fail(DOS_EACCES);
  } else {
    if (!valid_short_name(to.name)) return fail(DOS_ENAME);
    destination = to.host_dir + "/" + to.name;
  }
  if (int injected = injected_write_failure()) return fail_host(injected, from.drive, true);
  // The replaced file's permissions go over to its successor.
  struct stat old_state;
  if (to.entry && stat(destination.c_str(), &old_state) == 0)
    chmod(from.host_path().c_str(), old_state.st_mode & 07777);
  // rename() puts the new file in place in one step: at every moment the
  // name holds either the whole old file or the whole new one.
  if (rename(from.host_path().c_str(), destination.c_str()) != 0)
    return fail_host(errno, from.drive, true);
  forget_listing(from.host_dir);
  forget_listing(to.host_dir);
  return 0;
}

int dos_mkdir(const char* path) {
  Resolved r;
  if (resolve(path, r) != 0) return -1;
  if (check_new_name(r) != 0) return -1;
  if (mkdir((r.host_dir + "/" + r.name).c_str(), 0777) != 0) return fail_host(errno, r.drive, true);
  forget_listing(r.host_dir);
  return 0;
}

int dos_rmdir(const char* path) {
  Resolved r;
  if (resolve(path, r) != 0) return -1;
  if (r.is_root()) return fail(DOS_EACCES);
  if (!r.entry) return fail(DOS_ENOPATH);
  if (r.entry->kind != Kind::Directory) return fail(DOS_ENOPATH);
  if (is_current_directory(r)) return fail(DOS_EACCES);
  if (rmdir(r.host_path().c_str()) != 0) return fail_host(errno, r.drive, true);
  forget_listing(r.host_dir);
  return 0;
}

int dos_get_attributes(const char* path) {
  Resolved r;
  if (resolve(path, r) != 0) return -1;
  if (r.is_root()) return FA_DIREC;
  if (!r.entry) return fail(DOS_ENOENT);
  if (r.entry->kind == Kind::Other) return fail(DOS_EACCES);
  return attributes_of(*r.entry, r.host_path());
}
