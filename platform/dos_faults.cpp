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
bool fail_after = false;   // and every call after it (a disk that stays full)
int fail_errno = ENOSPC;
int calls = 0;

void read_environment() {
  static bool done = false;
  if (done) return;
  done = true;
  const char* text = std::getenv("TELVAN_FAIL_WRITE");
  if (!text || !*text) return;
  char* end = nullptr;
  fail_at = static_cast<int>(std::strtol(text, &end, 10));
  if (fail_at < 0) fail_at = 0;
  fail_after = end && *end == '+';
  const char* colon = std::strchr(text, ':');
  fail_errno = colon && std::strcmp(colon + 1, "EIO") == 0 ? EIO : ENOSPC;
}

}  // namespace

void dos_fail_nth_write(int nth, int error) {
  read_environment();
  fail_at = nth > 0 ? nth : 0;
  fail_after = false;
  fail_errno = error == DOS_EIO ? EIO : ENOSPC;
  calls = 0;
}

void dos_fail_writes_from(int nth, int error) {
  dos_fail_nth_write(nth, error);
  fail_after = fail_at > 0;
}

int dos_write_calls() {
  read_environment();
  return calls;
}

int dos::injected_write_failure() {
  read_environment();
  ++calls;
  if (fail_at == 0 || calls < fail_at || (calls > fail_at && !fail_after)) return 0;
  return fail_errno;
}
