// The PRN device: a byte sink chosen by TELVAN_PRINTER.
//   lp          each job goes to `lp -o raw` (the default when lp is on the
//               PATH and `lpstat -d` names a default destination)
//   file:PATH   each job is appended to PATH
//   none        the printer is not ready
// A job is everything written to PRN between two waits for input; the input
// side calls printer_end_job at every wait, and the job left at exit is
// sent too.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/dos_internal.h"
#include "platform/internal.h"
#include "platform/platform.h"

extern char** environ;

namespace {

enum class Sink { Unknown, Lp, File, None };
Sink sink = Sink::Unknown;
std::string sink_path;
std::vector<uint8_t> job;
bool exit_hook = false;

// Runs a program without a shell, feeding it `input` on stdin, its output
// discarded. Returns its exit code, or -1.
int run_quietly(const char* const* argv, const uint8_t* input, size_t size, std::string* output) {
  int in_pipe[2], out_pipe[2];
  if (pipe2(in_pipe, O_CLOEXEC) != 0) return -1;
  if (pipe2(out_pipe, O_CLOEXEC) != 0) {
    close(in_pipe[0]);
    close(in_pipe[1]);
    return -1;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in_pipe[0], 0);
  posix_spawn_file_actions_adddup2(&actions, out_pipe[1], 1);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid;
  int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, const_cast<char* const*>(argv), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(in_pipe[0]);
  close(out_pipe[1]);
  if (rc != 0) {
    close(in_pipe[1]);
    close(out_pipe[0]);
    return -1;
  }
  // A program that stops reading must not kill us with SIGPIPE.
  sigset_t pipe_signal, old;
  sigemptyset(&pipe_signal);
  sigaddset(&pipe_signal, SIGPIPE);
  sigprocmask(SIG_BLOCK, &pipe_signal, &old);
  size_t done = 0;
  while (done < size) {
    ssize_t n = write(in_pipe[1], input + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  close(in_pipe[1]);
  struct timespec zero = {0, 0};
  while (sigtimedwait(&pipe_signal, nullptr, &zero) > 0) {
  }
  sigprocmask(SIG_SETMASK, &old, nullptr);
  char buf[512];
  for (;;) {
    ssize_t n = read(out_pipe[0], buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    if (output) output->append(buf, static_cast<size_t>(n));
  }
  close(out_pipe[0]);
  int status;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool lp_has_default_destination() {
  const char* argv[] = {"lpstat", "-d", nullptr};
  std::string out;
  if (run_quietly(argv, nullptr, 0, &out) != 0) return false;
  return out.find("system default destination:") != std::string::npos;
}

void choose_sink(const char* choice) {
  std::string text = choice ? choice : "";
  if (text == "none") {
    sink = Sink::None;
  } else if (text.rfind("file:", 0) == 0 && text.size() > 5) {
    sink = Sink::File;
    sink_path = text.substr(5);
  } else if (text == "lp") {
    sink = Sink::Lp;
  } else {
    sink = lp_has_default_destination() ? Sink::Lp : Sink::None;
  }
}

bool file_sink_writable() {
  int fd = open(sink_path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  close(fd);
  return true;
}

}  // namespace

namespace dos {

int printer_write(const void* data, unsigned count) {
  if (sink == Sink::Unknown) choose_sink(getenv("TELVAN_PRINTER"));
  bool ready = sink == Sink::Lp || (sink == Sink::File && (!job.empty() || file_sink_writable()));
  if (!ready) {
    critical_error(CE_NOT_READY, CE_DEVICE);
    return fail(DOS_ENOTREADY);
  }
  if (!exit_hook) {
    exit_hook = true;
    atexit(printer_end_job);
  }
  const uint8_t* bytes = static_cast<const uint8_t*>(data);
  job.insert(job.end(), bytes, bytes + count);
  return static_cast<int>(count);
}

}  // namespace dos

void printer_end_job() {
  if (job.empty()) return;
  if (sink == Sink::File) {
    int fd = open(sink_path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
    if (fd >= 0) {
      size_t done = 0;
      while (done < job.size()) {
        ssize_t n = write(fd, job.data() + done, job.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<size_t>(n);
      }
      close(fd);
    }
  } else if (sink == Sink::Lp) {
    const char* argv[] = {"lp", "-o", "raw", nullptr};
    run_quietly(argv, job.data(), job.size(), nullptr);
  }
  job.clear();
}

void printer_choose(const char* choice) {
  printer_end_job();
  sink = Sink::Unknown;
  sink_path.clear();
  choose_sink(choice ? choice : getenv("TELVAN_PRINTER"));
}
