// Injected write failures: the test switch that makes the nth write-type
// call fail as a full or failing disk would, so that every command that
// writes a user's file can be proved to lose nothing.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/dos_internal.h"
#include "platform/platform.h"

namespace {

int fail_at = 0;        // the call number that fails; 0 = off
bool fail_after = false;   // and every call after it (a disk that stays full)
int fail_errno = ENOSPC;
int calls = 0;

const char* calls_report = nullptr;

// TELVAN_WRITE_CALLS=PATH: the number of write-type calls is written to
// PATH when the process ends, so that a test can fail each of a tool's
// writes in turn.
void report_calls() {
  if (std::FILE* f = std::fopen(calls_report, "w")) {
    std::fprintf(f, "%d\n", calls);
    std::fclose(f);
  }
}

void read_environment() {
  static bool done = false;
  if (done) return;
  done = true;
  calls_report = std::getenv("TELVAN_WRITE_CALLS");
  if (calls_report && *calls_report) std::atexit(report_calls);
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
