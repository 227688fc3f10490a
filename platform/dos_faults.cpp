// Injected write failures: the test switch that makes the nth write-type
// call fail as a full or failing disk would, so that every command that
// writes a user's file can be proved to lose nothing.
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/dos_internal.h"
#include "platform/platform.h"

namespace {

int fail_at = 0;        // the call number that fails; 0 = off
int fail_errno = ENOSPC;
int calls = 0;

void read_environment() {
  static bool done = false;
  if (done) return;
  done = true;
  const char* text = std::getenv("TELVAN_FAIL_WRITE");
  if (!text || !*text) return;
  fail_at = std::atoi(text);
  const char* colon = std::strchr(text, ':');
  fail_errno = colon && std::strcmp(colon + 1, "EIO") == 0 ? EIO : ENOSPC;
}

}  // namespace

void dos_fail_nth_write(int nth, int error) {
  read_environment();
  fail_at = nth > 0 ? nth : 0;
  fail_errno = error == DOS_EIO ? EIO : ENOSPC;
  calls = 0;
}

int dos_write_calls() {
  read_environment();
  return calls;
}

int dos::injected_write_failure() {
  read_environment();
  ++calls;
  if (fail_at == 0 || calls != fail_at) return 0;
  return fail_errno;
}
