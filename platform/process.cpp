// Starting another program: never through a shell, always waited for. The
// child finds the drive map and the current drive and directory in its
// environment (TELVAN_DRIVES, TELVAN_CWD, TELVAN_LABEL_x), so a program
// built on this layer reads DOS paths as the parent means them.
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/dos_internal.h"
#include "platform/internal.h"
#include "platform/platform.h"

extern char** environ;

using namespace dos;

namespace {

bool has_directory_part(const char* name) { return strpbrk(name, "\\/:") != nullptr; }

// The host file of argv[0]: a DOS path, or a bare name looked up in the
// current directory and then in the root of the home drive (C:).
int find_program(const char* name, std::string& host) {
  std::vector<std::string> candidates;
  if (has_directory_part(name)) {
    candidates.push_back(name);
  } else {
    candidates.push_back(name);
    candidates.push_back(std::string("C:\\") + name);
  }
  int error = DOS_ENOENT;
  for (const std::string& c : candidates) {
    Resolved r;
    if (resolve(c.c_str(), r) != 0) {
      error = dos_last_error();
      if (error == DOS_ENOTREADY) return fail(error);
      continue;
    }
    if (!r.entry) continue;
    if (r.entry->kind != Kind::File) return fail(DOS_EACCES);
    host = r.host_path();
    return 0;
  }
  return fail(error == DOS_ENOPATH ? DOS_ENOPATH : DOS_ENOENT);
}

std::vector<std::string> child_environment() {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    if (strncmp(*e, "TELVAN_DRIVES=", 14) == 0 || strncmp(*e, "TELVAN_CWD=", 11) == 0 ||
        strncmp(*e, "TELVAN_LABEL_", 13) == 0)
      continue;
    env.push_back(*e);
  }
  env.push_back("TELVAN_DRIVES=" + drive_map_text());
  char cwd[128];
  if (dos_get_cwd(cwd, sizeof cwd) == 0) env.push_back(std::string("TELVAN_CWD=") + cwd);
  for (int i = 0; i < DRIVE_COUNT; ++i) {
    if (!drive_mapped(i) || drive(i).label.empty()) continue;
    env.push_back(std::string("TELVAN_LABEL_") + static_cast<char>('A' + i) + "=" + drive(i).label);
  }
  return env;
}

int wait_for(pid_t pid) {
  int status;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return fail(DOS_EINVAL);
  }
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  return 128 + WTERMSIG(status);   // ended by a signal: the shells' convention
}

}  // namespace

namespace {

// Reads the child's output to its end and keeps its last line that is not
// empty (printable characters only, cut to the buffer).
void keep_last_line(int fd, char* last_line, int size) {
  std::string line, last;
  char buffer[512];
  for (;;) {
    ssize_t got = read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    for (ssize_t i = 0; i < got; ++i) {
      char c = buffer[i];
      if (c == '\n') {
        if (!line.empty()) last = line;
        line.clear();
      } else if (c >= 0x20 && c <= 0x7E && line.size() < 1024) {
        line += c;
      }
    }
  }
  if (!line.empty()) last = line;
  std::snprintf(last_line, static_cast<size_t>(size), "%s", last.c_str());
}

int start_child(const char* const* argv, char* last_line, int size);

}  // namespace

int dos_spawn(const char* const* argv) { return start_child(argv, nullptr, 0); }

int dos_spawn_captured(const char* const* argv, char* last_line, int size) {
  if (last_line && size > 0) last_line[0] = 0;
  return start_child(argv, last_line, size);
}

namespace {

int start_child(const char* const* argv, char* last_line, int size) {
  if (!argv || !argv[0] || !argv[0][0]) return fail(DOS_EINVAL);
  std::string host;
  if (find_program(argv[0], host) != 0) return -1;
  if (access(host.c_str(), X_OK) != 0) return fail(DOS_EACCES);

  std::vector<std::string> env_text = child_environment();
  std::vector<char*> env;
  for (std::string& e : env_text) env.push_back(e.data());
  env.push_back(nullptr);
  std::vector<char*> args;
  for (const char* const* a = argv; *a; ++a) args.push_back(const_cast<char*>(*a));
  args.push_back(nullptr);

  // Whatever this program has written must be on disk (and on the screen)
  // before the child looks.
  flush_all_handles();
  fflush(nullptr);
  // A program run beside the graphics screen has its output taken in (and
  // no keyboard); the teletype is for programs run with graphics closed.
  const bool capture = last_line && size > 0 && (graphics_is_open() || !console_is_teletype());
  bool teletype = console_is_teletype() && !capture;
  int to_child[2] = {-1, -1}, from_child[2] = {-1, -1};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (teletype) {
    if (pipe2(to_child, O_CLOEXEC) != 0 || pipe2(from_child, O_CLOEXEC) != 0) {
      for (int fd : {to_child[0], to_child[1], from_child[0], from_child[1]})
        if (fd >= 0) close(fd);
      posix_spawn_file_actions_destroy(&actions);
      return fail(DOS_EMFILE);
    }
    posix_spawn_file_actions_adddup2(&actions, to_child[0], 0);
    posix_spawn_file_actions_adddup2(&actions, from_child[1], 1);
    posix_spawn_file_actions_adddup2(&actions, from_child[1], 2);
  }
  int output[2] = {-1, -1};
  if (capture) {
    if (pipe2(output, O_CLOEXEC) != 0) {
      posix_spawn_file_actions_destroy(&actions);
      return fail(DOS_EMFILE);
    }
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, output[1], 1);
    posix_spawn_file_actions_adddup2(&actions, output[1], 2);
  }
  pid_t pid;
  int rc = posix_spawn(&pid, host.c_str(), &actions, nullptr, args.data(), env.data());
  posix_spawn_file_actions_destroy(&actions);
  if (teletype) {
    close(to_child[0]);
    close(from_child[1]);
  }
  if (capture) close(output[1]);
  if (rc != 0) {
    if (teletype) {
      close(to_child[1]);
      close(from_child[0]);
    }
    if (capture) close(output[0]);
    return fail(rc == ENOEXEC ? DOS_ENOEXEC : rc == E2BIG ? DOS_E2BIG : rc == ENOMEM ? DOS_ENOMEM
                                                                      : rc == ENOENT ? DOS_ENOENT : DOS_EACCES);
  }
  if (capture) {
    keep_last_line(output[0], last_line, size);
    close(output[0]);
  }
  if (!teletype) return wait_for(pid);
  int result = console_run_child(to_child[1], from_child[0], pid);
  close(to_child[1]);
  close(from_child[0]);
  return result;
}

}  // namespace
