// DOS file handles over host files, with one 64 KiB buffer a handle so that
// byte-at-a-time reading costs no system call per byte. Sections:
//   the handle table and its buffer rules
//   open / create / close
//   read / write / seek / length / end of file / file time
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "platform/dos_internal.h"
#include "platform/platform.h"

namespace {

using namespace dos;

constexpr int FIRST_HANDLE = 5;    // 0..4 are DOS's standard devices
constexpr int MAX_HANDLES = 32;

// The read cursors of all handles sit in one table, so dos_read_byte
// finds a buffered byte with one index and one compare.
struct Cursor {
  const uint8_t* next;
  const uint8_t* end;
};
Cursor cursors[MAX_HANDLES];
constexpr size_t BUFFER_SIZE = 64 * 1024;

// The buffer holds either bytes read from the file (cursor `next`, limit
// `end`, kept in the cursor table) or bytes
// written and not yet on disk (`pending`), never both. The position in the
// file is base + (next - buffer) + pending.
struct Handle {
  Device device = Device::None;
  int fd = -1;
  int drive = 0;
  bool can_read = false;
  bool can_write = false;
  bool append = false;
  int64_t base = 0;
  Cursor* cursor = nullptr;
  size_t pending = 0;
  std::unique_ptr<uint8_t[]> buffer;

  int64_t position() const { return base + (cursor->next - buffer.get()) + static_cast<int64_t>(pending); }
  size_t buffered() const { return static_cast<size_t>(cursor->end - cursor->next); }
  void empty_buffer() { cursor->next = cursor->end = buffer.get(); }
  void drop_read() {
    if (pending) return;   // a write buffer holds nothing read
    base = position();
    empty_buffer();
  }
};

Handle* table[MAX_HANDLES];

Handle* handle_of(int h) {
  unsigned i = static_cast<unsigned>(h - FIRST_HANDLE);
  if (i >= MAX_HANDLES || !table[i]) {
    fail(DOS_EBADF);
    return nullptr;
  }
  return table[i];
}

int add_handle(std::unique_ptr<Handle> handle) {
  // As DOS does at a program's end, bytes still pending in open handles
  // reach their files.
  static const bool flush_at_exit = atexit(flush_all_handles) == 0;
  (void)flush_at_exit;
  for (int i = 0; i < MAX_HANDLES; ++i) {
    if (!table[i]) {
      handle->cursor = &cursors[i];
      handle->cursor->next = handle->cursor->end = nullptr;
      if (handle->device == Device::None) {
        handle->buffer.reset(new uint8_t[BUFFER_SIZE]);
        handle->empty_buffer();
      }
      table[i] = handle.release();
      return FIRST_HANDLE + i;
    }
  }
  if (handle->fd >= 0) close(handle->fd);
  return fail(DOS_EMFILE);
}

// Writes everything pending; a failure is reported once and the bytes are
// dropped, so a full disk cannot make every later call fail again.
int flush(Handle& h) {
  if (h.pending == 0) return 0;
  const uint8_t* data = h.buffer.get();
  size_t left = h.pending;
  int64_t at = h.base;
  int error = 0;
  while (left > 0) {
    ssize_t n = h.append ? write(h.fd, data, left) : pwrite(h.fd, data, left, at);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      error = n < 0 ? errno : ENOSPC;
      break;
    }
    data += n;
    left -= static_cast<size_t>(n);
    at += n;
  }
  h.pending = 0;
  h.base = h.append ? lseek(h.fd, 0, SEEK_CUR) : at;
  if (error) return fail_host(error, h.drive, true);
  return 0;
}

int write_through(Handle& h, const uint8_t* data, size_t count) {
  size_t done = 0;
  while (done < count) {
    ssize_t n = h.append ? write(h.fd, data + done, count - done) : pwrite(h.fd, data + done, count - done, h.base);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return fail_host(n < 0 ? errno : ENOSPC, h.drive, true);
    done += static_cast<size_t>(n);
    h.base = h.append ? lseek(h.fd, 0, SEEK_CUR) : h.base + n;
  }
  return static_cast<int>(done);
}

ssize_t read_at(Handle& h, uint8_t* into, size_t count, int64_t at) {
  for (;;) {
    ssize_t n = pread(h.fd, into, count, at);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) fail_host(errno, h.drive, false);
    return n;
  }
}

int refill(Handle& h) {
  h.drop_read();
  ssize_t n = read_at(h, h.buffer.get(), BUFFER_SIZE, h.base);
  if (n < 0) return -1;
  h.cursor->end = h.buffer.get() + n;
  return static_cast<int>(n);
}

// Opens a host file as a handle: only regular files, never a fifo, socket
// or device found on disk (opened non-blocking so a fifo cannot hang us).
int open_host(const Resolved& r, int flags, mode_t create_mode, bool can_read, bool can_write, bool append) {
  int fd = open(r.host_path().c_str(), flags | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, create_mode);
  if (fd < 0) {
    int e = errno;
    if (e == EEXIST) return fail(DOS_EEXIST);
    return fail_host(e, r.drive, (flags & O_ACCMODE) != O_RDONLY);
  }
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return fail(DOS_EACCES);
  }
  // O_NONBLOCK stays: it changes nothing for a regular file.
  if (flags & O_CREAT) forget_listing(r.host_dir);
  auto h = std::make_unique<Handle>();
  h->fd = fd;
  h->drive = r.drive;
  h->can_read = can_read;
  h->can_write = can_write;
  h->append = append;
  return add_handle(std::move(h));
}

int open_device(Device device, int drive) {
  auto h = std::make_unique<Handle>();
  h->device = device;
  h->drive = drive;
  h->can_read = h->can_write = true;
  return add_handle(std::move(h));
}

int create(const char* path, uint8_t attributes, bool must_be_new) {
  Resolved r;
  if (resolve(path, r) != 0) return -1;
  if (int injected = injected_write_failure()) return fail_host(injected, r.drive, true);
  if (r.is_root()) return fail(DOS_EACCES);
  Device device = device_of(r.name);
  if (device != Device::None) return open_device(device, r.drive);
  mode_t mode = (attributes & FA_RDONLY) ? 0444 : 0666;
  if (r.entry) {
    if (must_be_new) return fail(DOS_EEXIST);
    if (r.entry->kind != Kind::File) return fail(DOS_EACCES);
    if (attributes_of(*r.entry, r.host_path()) & FA_RDONLY) return fail(DOS_EACCES);
    return open_host(r, O_RDWR | O_TRUNC, 0, true, true, false);
  }
  if (!valid_short_name(r.name)) return fail(DOS_ENAME);
  return open_host(r, O_RDWR | O_CREAT | O_EXCL | (must_be_new ? 0 : O_TRUNC), mode, true, true, false);
}

}  // namespace

void dos::flush_all_handles() {
  for (Handle* h : table)
    if (h && h->device == Device::None) flush(*h);
}

int dos::open_resolved(const Resolved& r, int mode) {
  int access = mode & ~DOS_APPEND;
  bool append = (mode & DOS_APPEND) != 0;
  if (access != DOS_READ && access != DOS_WRITE && access != DOS_READWRITE) return fail(DOS_EINVAL);
  if (append && access == DOS_READ) return fail(DOS_EINVAL);
  if (r.is_root()) return fail(DOS_EACCES);
  Device device = device_of(r.name);
  if (device != Device::None) return open_device(device, r.drive);
  if (!r.entry) return fail(DOS_ENOENT);
  if (r.entry->kind != Kind::File) return fail(DOS_EACCES);
  if (access != DOS_READ && (attributes_of(*r.entry, r.host_path()) & FA_RDONLY)) return fail(DOS_EACCES);
  int flags = access == DOS_READ ? O_RDONLY : access == DOS_WRITE ? O_WRONLY : O_RDWR;
  if (append) flags |= O_APPEND;
  return open_host(r, flags, 0, access != DOS_WRITE, access != DOS_READ, append);
}

int dos_open(const char* path, int mode) {
  int access = mode & ~DOS_APPEND;
  if (access != DOS_READ && access != DOS_WRITE && access != DOS_READWRITE) return fail(DOS_EINVAL);
  if ((mode & DOS_APPEND) && access == DOS_READ) return fail(DOS_EINVAL);
  Resolved r;
  if (resolve(path, r) != 0) return -1;
  return open_resolved(r, mode);
}

int dos_create(const char* path, uint8_t attributes) { return create(path, attributes, false); }
int dos_create_new(const char* path, uint8_t attributes) { return create(path, attributes, true); }

int dos_close(int handle) {
  Handle* h = handle_of(handle);
  if (!h) return -1;
  int result = 0;
  if (h->device == Device::None) {
    if (h->can_write) {
      if (int injected = injected_write_failure()) {
        // The bytes never reach the disk, as when the last block finds it full.
        h->pending = 0;
        result = fail_host(injected, h->drive, true);
      }
    }
    if (flush(*h) != 0) result = -1;
    if (close(h->fd) != 0 && result == 0) result = fail_host(errno, h->drive, true);
  }
  h->cursor->next = h->cursor->end = nullptr;
  table[handle - FIRST_HANDLE] = nullptr;
  delete h;
  return result;
}

int dos_read_byte(int handle) {
  unsigned i = static_cast<unsigned>(handle - FIRST_HANDLE);
  if (i < MAX_HANDLES) {
    Cursor& c = cursors[i];
    if (c.next < c.end) return *c.next++;
  }
  uint8_t byte;
  return dos_read(handle, &byte, 1) == 1 ? byte : -1;
}

int dos_read(int handle, void* buf, unsigned count) {
  // A read the buffer already holds (the record scans make many small
  // ones) is a copy and nothing else. Only a readable handle holding read
  // bytes has any in its cursor.
  const unsigned i = static_cast<unsigned>(handle - FIRST_HANDLE);
  if (i < MAX_HANDLES && count > 0 && count <= static_cast<size_t>(cursors[i].end - cursors[i].next)) {
    std::memcpy(buf, cursors[i].next, count);
    cursors[i].next += count;
    return static_cast<int>(count);
  }
  Handle* h = handle_of(handle);
  if (!h) return -1;
  if (!h->can_read) return fail(DOS_EACCES);
  if (h->device != Device::None || count == 0) return 0;
  if (flush(*h) != 0) return -1;
  uint8_t* out = static_cast<uint8_t*>(buf);
  size_t done = 0;
  while (done < count) {
    size_t have = h->buffered();
    if (have > 0) {
      size_t n = have < count - done ? have : count - done;
      memcpy(out + done, h->cursor->next, n);
      h->cursor->next += n;
      done += n;
      continue;
    }
    if (count - done >= BUFFER_SIZE) {
      h->drop_read();
      ssize_t n = read_at(*h, out + done, count - done, h->base);
      if (n < 0) return -1;
      h->base += n;
      done += static_cast<size_t>(n);
      break;
    }
    int n = refill(*h);
    if (n < 0) return -1;
    if (n == 0) break;
  }
  return static_cast<int>(done);
}

int dos_read_view(int handle, const uint8_t** data, unsigned count) {
  Handle* h = handle_of(handle);
  if (!h) return -1;
  if (!h->can_read) return fail(DOS_EACCES);
  if (h->device != Device::None || count == 0) return 0;
  if (flush(*h) != 0) return -1;
  if (h->buffered() == 0) {
    const int n = refill(*h);
    if (n <= 0) return n;
  }
  const size_t n = h->buffered() < count ? h->buffered() : count;
  *data = h->cursor->next;
  h->cursor->next += n;
  return static_cast<int>(n);
}

int dos_write(int handle, const void* buf, unsigned count) {
  Handle* h = handle_of(handle);
  if (!h) return -1;
  if (!h->can_write) return fail(DOS_EACCES);
  if (h->device == Device::Nul) return static_cast<int>(count);
  if (h->device == Device::Prn) return printer_write(buf, count);
  if (count == 0) return 0;
  if (int injected = injected_write_failure()) return fail_host(injected, h->drive, true);
  h->drop_read();
  const uint8_t* data = static_cast<const uint8_t*>(buf);
  if (h->pending + count > BUFFER_SIZE && flush(*h) != 0) return -1;
  if (count >= BUFFER_SIZE) return write_through(*h, data, count);
  memcpy(h->buffer.get() + h->pending, data, count);
  h->pending += count;
  return static_cast<int>(count);
}

int32_t dos_seek(int handle, int32_t offset, int whence) {
  Handle* h = handle_of(handle);
  if (!h) return -1;
  if (h->device != Device::None) return 0;
  int64_t target;
  if (whence == DOS_SEEK_SET) {
    target = offset;
  } else if (whence == DOS_SEEK_CUR) {
    target = h->position() + offset;
  } else if (whence == DOS_SEEK_END) {
    if (flush(*h) != 0) return -1;
    struct stat st;
    if (fstat(h->fd, &st) != 0) return fail_host(errno, h->drive, false);
    target = st.st_size + offset;
  } else {
    return fail(DOS_EINVAL);
  }
  if (target < 0 || target > INT32_MAX) return fail(DOS_EINVAL);
  if (h->pending == 0 && target >= h->base && target <= h->base + (h->cursor->end - h->buffer.get())) {
    h->cursor->next = h->buffer.get() + (target - h->base);   // inside what is buffered: no system call
    return static_cast<int32_t>(target);
  }
  if (flush(*h) != 0) return -1;
  h->base = target;
  h->empty_buffer();
  return static_cast<int32_t>(target);
}

int32_t dos_tell(int handle) {
  Handle* h = handle_of(handle);
  if (!h) return -1;
  if (h->device != Device::None) return 0;
  return static_cast<int32_t>(h->position());
}

int32_t dos_length(int handle) {
  Handle* h = handle_of(handle);
  if (!h) return -1;
  if (h->device != Device::None) return 0;
  if (flush(*h) != 0) return -1;
  struct stat st;
  if (fstat(h->fd, &st) != 0) return fail_host(errno, h->drive, false);
  return static_cast<int32_t>(st.st_size > INT32_MAX ? INT32_MAX : st.st_size);
}

int dos_eof(int handle) {
  Handle* h = handle_of(handle);
  if (!h) return -1;
  if (h->device != Device::None) return 1;
  if (h->buffered() > 0) return 0;
  int64_t at = h->position();
  int32_t length = dos_length(handle);
  if (length < 0) return -1;
  return at >= length ? 1 : 0;
}

int dos_get_ftime(int handle, uint16_t* time, uint16_t* date) {
  Handle* h = handle_of(handle);
  if (!h) return -1;
  struct timespec now;
  if (h->device != Device::None) {
    clock_gettime(CLOCK_REALTIME, &now);
    time_words(now, time, date);
    return 0;
  }
  if (flush(*h) != 0) return -1;
  struct stat st;
  if (fstat(h->fd, &st) != 0) return fail_host(errno, h->drive, false);
  time_words(st.st_mtim, time, date);
  return 0;
}

int dos_set_ftime(int handle, uint16_t time, uint16_t date) {
  Handle* h = handle_of(handle);
  if (!h) return -1;
  if (h->device != Device::None) return 0;
  struct timespec when;
  if (!time_from_words(time, date, &when)) return fail(DOS_EINVAL);
  // Pending bytes go out first, or their write would stamp the file again.
  if (flush(*h) != 0) return -1;
  struct timespec times[2] = {{0, UTIME_OMIT}, when};
  if (futimens(h->fd, times) != 0) return fail_host(errno, h->drive, true);
  return 0;
}
