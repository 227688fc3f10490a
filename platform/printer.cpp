// The PRN device: a byte sink chosen by TELVAN_PRINTER.
//   lp          each job goes raw to the CUPS default destination
//   lp:QUEUE    each job goes raw to the named CUPS queue
//   file:PATH   each job is appended to PATH
//   none        the printer is not ready
// Unset, it is lp when `lpstat -d` names a default destination; otherwise
// no printer is set up, and the first refusal says how to set one up
// instead of a bare device error. A job is everything written to PRN
// between two waits for input (the input side calls printer_end_job at
// every wait, and the job left at exit is sent too); a program that wants
// to know whether its job got through sends it itself (printer_send_job).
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

enum class Sink { Unknown, Lp, File, None, NotSetUp };
Sink sink = Sink::Unknown;
std::string sink_path;     // the file of file:PATH, the queue of lp:QUEUE
std::string setup_text;    // why no printer is set up, naming TELVAN_PRINTER
bool setup_told = false;   // the first refusal of an unset printer said so
std::string problem;       // one line for the user, until taken
std::vector<uint8_t> job;
bool exit_hook = false;

constexpr const char* HOW_TO_SET_UP =
    "No printer: set TELVAN_PRINTER=lp, lp:QUEUE or file:PATH and start again";

// Runs a program without a shell, feeding it `input` on stdin. Its standard
// output and error are collected in `output` (when given). Returns its exit
// code, or -1 when it could not be started or did not exit normally.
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
  posix_spawn_file_actions_adddup2(&actions, out_pipe[1], 2);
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
  const std::string text = choice ? choice : "";
  if (text == "none") {
    sink = Sink::None;
  } else if (text.rfind("file:", 0) == 0 && text.size() > 5) {
    sink = Sink::File;
    sink_path = text.substr(5);
  } else if (text == "lp") {
    sink = Sink::Lp;
  } else if (text.rfind("lp:", 0) == 0 && text.size() > 3) {
    sink = Sink::Lp;
    sink_path = text.substr(3);
  } else if (text.empty()) {
    sink = lp_has_default_destination() ? Sink::Lp : Sink::NotSetUp;
    setup_text = HOW_TO_SET_UP;
  } else {
    sink = Sink::NotSetUp;
    setup_text = "TELVAN_PRINTER=" + text.substr(0, 30) + " is not lp, lp:QUEUE, file:PATH or none";
  }
}

// The first line of a program's complaint, trimmed to fit the status line.
std::string first_line(const std::string& text) {
  std::string line = text.substr(0, text.find('\n'));
  if (line.size() > 70) line.resize(70);
  return line;
}

std::string file_problem(const char* what, int host_errno) {
  return std::string(what) + " " + sink_path.substr(0, 40) + ": " + std::strerror(host_errno);
}

bool file_sink_writable() {
  int fd = open(sink_path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) {
    problem = file_problem("Cannot print to", errno);
    return false;
  }
  close(fd);
  return true;
}

int append_job_to_file() {
  int fd = open(sink_path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) {
    problem = file_problem("Cannot print to", errno);
    return -1;
  }
  size_t done = 0;
  while (done < job.size()) {
    ssize_t n = write(fd, job.data() + done, job.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      problem = file_problem("Printing stopped writing", n < 0 ? errno : ENOSPC);
      close(fd);
      return -1;
    }
    done += static_cast<size_t>(n);
  }
  if (close(fd) != 0) {
    problem = file_problem("Printing stopped writing", errno);
    return -1;
  }
  return 0;
}

int hand_job_to_lp() {
  std::vector<const char*> argv = {"lp", "-o", "raw", "-t", "TELVAN"};
  if (!sink_path.empty()) {
    argv.push_back("-d");
    argv.push_back(sink_path.c_str());
  }
  argv.push_back(nullptr);
  std::string said;
  const int code = run_quietly(argv.data(), job.data(), job.size(), &said);
  if (code == 0) return 0;
  problem = said.empty() ? std::string(code < 0 ? "Cannot run lp: the print job is lost" : "lp failed: the print job is lost")
                         : "Print job lost: " + first_line(said);
  return -1;
}

}  // namespace

namespace dos {

int printer_write(const void* data, unsigned count) {
  if (sink == Sink::Unknown) choose_sink(getenv("TELVAN_PRINTER"));
  if (sink == Sink::NotSetUp && !setup_told) {
    // The user learns once how to set a printer up; later refusals are the
    // device errors the program expects.
    setup_told = true;
    problem = setup_text;
    return fail(DOS_ENOTREADY);
  }
  if (sink == Sink::File && job.empty() && !file_sink_writable()) return fail(DOS_ENOTREADY);
  if (sink != Sink::Lp && sink != Sink::File) {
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

int printer_send_job() {
  if (job.empty()) return 0;
  const int result = sink == Sink::File ? append_job_to_file() : sink == Sink::Lp ? hand_job_to_lp() : 0;
  job.clear();
  return result;
}

const char* printer_take_problem() {
  static std::string taken;
  if (problem.empty()) return nullptr;
  taken.swap(problem);
  problem.clear();
  return taken.c_str();
}

void printer_end_job() { printer_send_job(); }

void printer_choose(const char* choice) {
  printer_end_job();
  sink = Sink::Unknown;
  sink_path.clear();
  setup_told = false;
  problem.clear();
  choose_sink(choice ? choice : getenv("TELVAN_PRINTER"));
}
