// DOS error numbers, their texts, and the critical-error hook.
#include <cerrno>

#include "platform/dos_internal.h"
#include "platform/platform.h"

namespace {
// Holds the last DOS error and one optional critical-error handler for the whole process. A
// failing call records its error with fail() and passes on the -1 it returns. Failures of host
// calls go through fail_host(), which may first call the handler, then translates errno and
// records the result the same way.
int last_error = DOS_OK;
CriticalErrorHandler critical_handler = nullptr;
}  // namespace

int dos_last_error() { return last_error; }
void dos_set_last_error(int error) { last_error = error; }

const char* dos_error_text(int error) {
  switch (error) {
    case DOS_OK: return "Error 0";
    case DOS_ENOENT: return "No such file or directory";
    case DOS_ENOPATH: return "Path not found";
    case DOS_EMFILE: return "Too many open files";
    case DOS_EACCES: return "Permission denied";
    case DOS_EBADF: return "Bad file number";
    case DOS_ENOMEM: return "Not enough memory";
    case DOS_ENOEXEC: return "Exec format error";
    case DOS_ENOTSAME: return "Not same device";
    case DOS_EINVAL: return "Invalid argument";
    case DOS_E2BIG: return "Arg list too big";
    case DOS_ENOTREADY: return "Drive not ready";
    case DOS_ENOSPC: return "No space left on device";
    case DOS_EIO: return "Read fault";
    case DOS_EEXIST: return "File already exists";
    case DOS_ENAME: return "Invalid file name";
    default: return "Unknown error";
  }
}

void dos_set_critical_error_handler(CriticalErrorHandler handler) { critical_handler = handler; }

namespace dos {

// Returns -1 so that a caller can record the error and leave in one statement.
int fail(int error) {
  last_error = error;
  return -1;
}

// Without a handler this does nothing, and no answer comes back from one, so it cannot ask for a
// retry.
void critical_error(int code, int device_word) {
  if (critical_handler) critical_handler(code, device_word);
}

int error_from_errno(int host_errno) {
  switch (host_errno) {
    case ENOENT: return DOS_ENOENT;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP: return DOS_ENOPATH;
    case EMFILE:
    case ENFILE: return DOS_EMFILE;
    case EBADF: return DOS_EBADF;
    case ENOMEM: return DOS_ENOMEM;
    case EEXIST: return DOS_EEXIST;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return DOS_ENOSPC;
    case EIO: return DOS_EIO;
    case EXDEV: return DOS_ENOTSAME;
    case EINVAL: return DOS_EINVAL;
    case E2BIG: return DOS_E2BIG;
    case ENOEXEC: return DOS_ENOEXEC;
    default: return DOS_EACCES;   // EACCES, EPERM, EROFS, EISDIR, ENOTEMPTY, EBUSY ...
  }
}

// The handler runs before the error is recorded, so DOS calls made inside it cannot overwrite the
// code the caller will read. EROFS, for example, reports CE_WRITE_PROTECT and then ends as
// DOS_EACCES through the default case; a full disk is recorded as DOS_ENOSPC without calling the
// handler.
int fail_host(int host_errno, int drive, bool writing) {
  if (host_errno == EROFS) {
    critical_error(CE_WRITE_PROTECT, drive);
  } else if (host_errno == EIO) {
    critical_error(writing ? CE_WRITE_FAULT : CE_READ_FAULT, drive);
  }
  return fail(error_from_errno(host_errno));
}

}  // namespace dos
