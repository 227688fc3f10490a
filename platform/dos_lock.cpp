// Folders held for the life of the process: a program that keeps its work
// files in a folder holds it, so that a second program on the same folder
// learns it is taken instead of overwriting the first one's files. The
// hold is an advisory lock on the host folder; it ends when the process
// ends, however it ends, so a crashed program leaves nothing held.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <set>
#include <string>

#include "platform/dos_internal.h"
#include "platform/platform.h"

using namespace dos;

namespace {
std::set<std::string> held;   // host folders this process holds
}  // namespace

int dos_hold_folder(const char* path) {
  char host[1024];
  if (!dos_host_path(path, host, sizeof host)) return -1;
  if (held.count(host) != 0) return 0;
  const int fd = open(host, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return fail(error_from_errno(errno));
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int error = errno;
    close(fd);
    return fail(error == EWOULDBLOCK ? DOS_EACCES : error_from_errno(error));
  }
  held.insert(host);   // the descriptor stays open: closing it would let go
  return 0;
}
