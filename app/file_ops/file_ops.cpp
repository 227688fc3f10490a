// Copying and moving files with their date and time, byte-range copies
// between open files, and deleting a browser entry after confirmation:
// the file routines that tell the user on the status line what failed.
// Sections: copying and moving; deleting.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/file_ops/file_ops.h"
#include "ui/ui.h"

// ---------------------------------------------------------------------------
// Copying and moving
// ---------------------------------------------------------------------------

namespace {

// The work file a copy is written to before it takes the destination's
// name; it lives in the destination's folder, so that the final rename
// stays inside one folder and is a single step.
constexpr const char* COPY_WORK_NAME = "TVCOPY.$$$";

void report_copy_failure(const char* text) {
  show_status(BLUE, LIGHTRED, text);
  pause_seconds(1);
}

void report_with_error(const char* what, int error) {
  char text[160];
  std::snprintf(text, sizeof text, "%s: %s", what, dos_error_text(error != DOS_OK ? error : DOS_EIO));
  report_copy_failure(text);
}

// True when the two DOS paths name one file on the host, whatever drive,
// case or alias spelled them.
bool same_file(const char* a, const char* b) {
  char host_a[1024], host_b[1024];
  if (!dos_host_path(a, host_a, sizeof host_a) || !dos_host_path(b, host_b, sizeof host_b))
    return false;
  return std::strcmp(host_a, host_b) == 0;
}

bool exists(const char* path) { return dos_get_attributes(path) >= 0; }

}  // namespace

void work_file_beside(const char* path, const char* work_name, char* out, int size) {
  const char* cut = path;
  for (const char* p = path; *p != 0; ++p)
    if (*p == '\\' || *p == '/' || *p == ':') cut = p + 1;
  std::snprintf(out, static_cast<size_t>(size), "%.*s%s", static_cast<int>(cut - path), path,
                work_name);
}

int copy_file(const char* source, const char* destination) {
  if (same_file(source, destination)) {
    report_copy_failure("Cannot copy a file onto itself");
    return -1;
  }
  // The source is opened first, so that a source that cannot be read never
  // costs the user an existing destination file.
  const int in = dos_open(source, DOS_READ);
  if (in < 0) {
    report_copy_failure("Cannot copy the file");
    return -1;
  }
  uint16_t time = 0, date = 0;
  dos_get_ftime(in, &time, &date);
  const int32_t length = dos_length(in);

  // The copy is written under a work name beside the destination and takes
  // its name only when every byte is on the disk: until then an existing
  // destination is untouched, and a failed copy leaves nothing behind.
  char work[PATH_SIZE + 16];
  work_file_beside(destination, COPY_WORK_NAME, work, sizeof work);
  if (same_file(source, work)) {
    dos_close(in);
    report_copy_failure("Cannot copy the file");
    return -1;
  }
  const int out = dos_create(work, FA_ARCH);
  const bool created = out >= 0;
  int error = created ? DOS_OK : dos_last_error();
  int32_t buffer_size = 0;
  if (length >= 0 && static_cast<int64_t>(heap_free_bytes()) > length) {
    buffer_size = length > 0 ? length : 1;
  } else {
    const int units = memory_budget(static_cast<int32_t>(heap_free_bytes()), COPY_UNIT);
    buffer_size = units > 0 ? units * COPY_UNIT : 0;
  }
  void* buffer = buffer_size > 0 ? heap_alloc(static_cast<unsigned>(buffer_size)) : nullptr;

  const bool opened = out >= 0 && length >= 0 && buffer != nullptr;
  bool ok = opened;
  for (int32_t copied = 0; ok && copied < length;) {
    const int32_t remaining = length - copied;
    const unsigned chunk = static_cast<unsigned>(remaining < buffer_size ? remaining : buffer_size);
    const int got = dos_read(in, buffer, chunk);
    if (got != static_cast<int>(chunk) || dos_write(out, buffer, chunk) != static_cast<int>(chunk)) {
      error = dos_last_error();
      ok = false;
    }
    copied += static_cast<int32_t>(chunk);
  }
  dos_close(in);
  if (ok && dos_set_ftime(out, time, date) != 0) ok = false;
  if (out >= 0 && dos_close(out) != 0 && ok) {
    error = dos_last_error();
    ok = false;
  }
  if (buffer) heap_release(buffer);
  if (ok && dos_replace(work, destination) != 0) {
    error = dos_last_error();
    ok = false;
  }
  if (!ok) {
    if (created) dos_delete(work);
    if (opened)
      report_with_error("Cannot copy the file", error);
    else
      report_copy_failure("Cannot copy the file");
    return -1;
  }
  return 0;
}

int move_file(const char* source, const char* destination) {
  if (same_file(source, destination)) {
    report_copy_failure("Cannot rename file");
    return -1;
  }
  // On one drive a single rename moves the file: the destination holds the
  // whole old file or the whole new one at every moment.
  if (dos_replace(source, destination) == 0) return 0;
  const int error = dos_last_error();
  if (error != DOS_ENOTSAME) {
    report_with_error("Cannot rename file", error);
    return -1;
  }
  // Across drives: a copy (put in place whole), then the source deleted.
  const bool destination_existed = exists(destination);
  if (copy_file(source, destination) != 0) {
    report_copy_failure("Cannot rename file");
    return -1;
  }
  if (dos_delete(source) != 0) {
    report_copy_failure(dos_error_text(dos_last_error()));
    // The copy goes again only where no file of that name was before: a
    // replaced destination holds the complete file and is kept.
    if (!destination_existed) dos_delete(destination);
    return -1;
  }
  return 0;
}

int copy_file_range(int source, int destination, int32_t start, int32_t end) {
  const int units = memory_budget(static_cast<int32_t>(heap_free_bytes()), RANGE_COPY_UNIT);
  void* buffer = units > 0 ? heap_alloc(static_cast<unsigned>(units * RANGE_COPY_UNIT)) : nullptr;
  if (!buffer) {
    report_copy_failure("Cannot copy the file");
    return -1;
  }
  const int32_t buffer_size = units * RANGE_COPY_UNIT;
  int last = 0;
  dos_seek(source, start, DOS_SEEK_SET);
  dos_seek(destination, 0, DOS_SEEK_END);
  while (start < end && dos_eof(source) == 0) {
    const int32_t wanted = end - start < buffer_size ? end - start : buffer_size;
    const int got = dos_read(source, buffer, static_cast<unsigned>(wanted));
    if (got <= 0) {
      last = got < 0 ? -1 : last;
      break;
    }
    last = dos_write(destination, buffer, static_cast<unsigned>(got));
    if (last != got) {
      last = -1;
      break;
    }
    start += got;
  }
  heap_release(buffer);
  if (last < 0) report_copy_failure("Cannot copy the file");
  return last;
}

// ---------------------------------------------------------------------------
// Deleting
// ---------------------------------------------------------------------------

int delete_entry(DosFind& entry) {
  std::snprintf(ws.text_scratch, sizeof ws.text_scratch, "Ready to delete file %s. Confirm (Y/N): ",
                entry.name);
  show_status(RED, LIGHTCYAN, ws.text_scratch);
  int ch = wait_key(false, BAR_EMPTY) & 0xFF;
  if (ch >= 'a' && ch <= 'z') ch -= 'a' - 'A';
  if (ch != 'Y' && ch != 13) return 1;
  const int result = entry.attributes == FA_DIREC ? dos_rmdir(entry.name) : dos_delete(entry.name);
  if (result != 0) {
    std::snprintf(ws.text_scratch, sizeof ws.text_scratch, "%s: %s", entry.name,
                  dos_error_text(dos_last_error()));
    show_status(BLUE, LIGHTRED, ws.text_scratch);
    pause_seconds(1);
    return -1;
  }
  entry.name[0] = 0;
  return 0;
}
