// A child program on the text screen: its output goes to the teletype, and
// what is typed (live keys or the script's keys) goes to it a line at a
// time, echoed on the teletype. Scripted keys are handed over only while
// the child is blocked reading its input, so keys meant for this program
// after the child ends stay in the script.
#include <fcntl.h>
#include <poll.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "platform/display_internal.h"
#include "platform/internal.h"
#include "platform/platform.h"
#include "platform/script_internal.h"

namespace gfx {

namespace {

constexpr uint16_t KEY_CTRL_Z = 0x2C1A;   // end of input, as at a DOS prompt
// F1 on an empty line asks our text-mode programs for their help: it types
// the line "?", which each of them answers with its help.
constexpr uint16_t KEY_F1 = 0x3B00;

// True when the child sits in read() on its standard input.
bool child_reads_input(int pid) {
  char path[64];
  std::snprintf(path, sizeof path, "/proc/%d/syscall", pid);
  std::FILE* f = std::fopen(path, "r");
  if (!f) return false;
  long number = -1;
  char fd[32] = "";
  const int got = std::fscanf(f, "%ld %31s", &number, fd);
  std::fclose(f);
  return got == 2 && number == SYS_read && std::string(fd) == "0x0";
}

struct ChildInput {
  int fd;
  bool open = true;
  std::string line;

  // Hands the child end of file; the descriptor number stays valid for the
  // caller, who closes it.
  void finish() {
    if (!open) return;
    open = false;
    const int null_fd = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (null_fd >= 0) {
      dup2(null_fd, fd);
      close(null_fd);
    }
  }

  void send_line() {
    line += '\n';
    size_t done = 0;
    while (done < line.size()) {
      const ssize_t n = write(fd, line.data() + done, line.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      done += static_cast<size_t>(n);
    }
    line.clear();
  }

  // One key of line editing; Enter sends the line.
  void key(uint16_t word) {
    const char c = static_cast<char>(word & 0xFF);
    if (word == KEY_CTRL_Z && line.empty()) {
      finish();
    } else if (word == KEY_F1 && line.empty()) {
      line.assign(1, '?');   // (a one-character assign keeps GCC 12 free of a false -Wrestrict)
      teletype_write("?\n", 2);
      send_line();
    } else if (c == '\r') {
      teletype_write("\n", 1);
      send_line();
    } else if (c == '\b') {
      if (!line.empty()) {
        line.pop_back();
        teletype_write("\b \b", 3);
      }
    } else if (static_cast<unsigned char>(c) >= 0x20) {
      line += c;
      teletype_write(&c, 1);
    }
  }
};

}  // namespace

}  // namespace gfx

using namespace gfx;

bool console_is_teletype() { return graphics_ever_opened; }

int console_run_child(int to_child_fd, int from_child_fd, int pid) {
  ChildInput input;
  input.fd = to_child_fd;
  const int flags = fcntl(from_child_fd, F_GETFL);
  if (flags >= 0) fcntl(from_child_fd, F_SETFL, flags | O_NONBLOCK);
  bool output_open = true;
  bool exited = false;
  int status = 0;
  // Reads what the child has written so far onto the teletype; true when
  // the pipe is empty for now (as opposed to closed).
  auto drain_output = [&]() {
    while (output_open) {
      char buf[4096];
      const ssize_t n = read(from_child_fd, buf, sizeof buf);
      if (n > 0) {
        teletype_write(buf, static_cast<int>(n));
      } else if (n == 0) {
        output_open = false;
      } else if (errno != EINTR) {
        if (errno != EAGAIN && errno != EWOULDBLOCK) output_open = false;
        return true;
      }
    }
    return false;
  };
  for (;;) {
    if (!exited) {
      const int r = waitpid(pid, &status, WNOHANG);
      if (r == pid || (r < 0 && errno != EINTR)) exited = true;
    }
    // The child's output, as much as there is.
    const bool drained = drain_output();
    // After the end, output still open means something the child started
    // holds it; what the child wrote has been read.
    if (exited && (!output_open || drained)) break;
    // What is typed.
    printer_end_job();
    if (input.open) {
      if (script_engaged()) {
        if (child_reads_input(pid)) {
          // The child wrote its prompt before it began to read: show the
          // prompt before the answer typed to it.
          drain_output();
          if (script_front_is_key()) input.key(script_take_key());
          else if (script_pending_count() == 0) input.finish();
          else script_step(Poll::KEY_READ, Idle::KEYS_ONLY);
        }
      } else {
        window_pump_events();
        while (!key_queue_empty() && input.open) input.key(key_queue_pop());
        if (quit_requested) input.finish();
      }
    }
    present_if_due(false);
    pollfd p{from_child_fd, POLLIN, 0};
    poll(&p, output_open ? 1 : 0, 5);
  }
  present_if_due(true);
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  return -1;
}
