// Xvfb, xdotool and xwd driven from the tests; see x_session.h.
#include "tests/xwindow/x_session.h"

#include <X11/Xlib.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <png.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

// Runs outside programs as child processes and turns what they print into values a test can
// compare. Children are started with a filtered environment, their output is read through a pipe,
// and they are collected under a time limit. An XSession starts the X server first and learns its
// display number; the program, its window id, the input and the screenshots all depend on that
// number. Pictures from xwd and from PNG files both become packed RGB images, so that
// picture_differences can compare the two kinds.
extern char** environ;

namespace xwin {

namespace fs = std::filesystem;

namespace {

// The environment for a child: ours without what would choose the video,
// a script or a display for it, plus the extra NAME=VALUE entries.
std::vector<std::string> child_environment(const std::vector<std::string>& extra) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    const std::string entry = *e;
    const std::string name = entry.substr(0, entry.find('='));
    // Inherited TELVAN_ settings are dropped by prefix, so the program sees just those the caller
    // passes. DISPLAY goes too, so the caller's entry is not a second one beside ours.
    if (name == "DISPLAY" || name == "SDL_VIDEODRIVER" || name.rfind("TELVAN_", 0) == 0) continue;
    env.push_back(entry);
  }
  for (const std::string& e : extra) env.push_back(e);
  return env;
}

// Starts argv with the environment; stdout to out_fd (or /dev/null), the
// other descriptors closed. Returns the child, or -1.
pid_t spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env, int out_fd,
            const std::string& dir = "") {
  // The pointers refer to the strings of argv and env, which stay in place until the exec. The
  // lists are built before the fork, leaving little for the child to do.
  std::vector<char*> args, envp;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  const pid_t pid = fork();
  // The parent leaves here, also with -1 when the fork failed. What follows runs in the child.
  if (pid != 0) return pid;
  const int null_fd = open("/dev/null", O_RDWR);
  dup2(null_fd, 0);
  dup2(out_fd >= 0 ? out_fd : null_fd, 1);
  dup2(null_fd, 2);
  // out_fd stays open under its own number as well as being stdout: Xvfb is told that number with
  // -displayfd.
  for (int fd = 3; fd < 256; ++fd)
    if (fd != out_fd) close(fd);
  if (!dir.empty() && chdir(dir.c_str()) != 0) _exit(127);
  // The command is looked up in this process's PATH; envp becomes the environment of the new
  // program.
  execvpe(args[0], args.data(), envp.data());
  // Reached only when the exec failed. _exit skips the exit handlers and the stdio buffers copied
  // from the parent; 127 is the shell's status for a command not found.
  _exit(127);
}

// Waits for a child up to timeout_s; kills it after that. Exit status or -1.
int reap(pid_t pid, int timeout_s) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(timeout_s);
  int status = 0;
  for (;;) {
    // WNOHANG keeps the wait from blocking, so the time limit can be checked between the 10 ms
    // sleeps.
    const pid_t done = waitpid(pid, &status, WNOHANG);
    // A child ended by a signal has no exit status and counts as -1.
    if (done == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (done < 0) return -1;
    if (std::chrono::steady_clock::now() > end) {
      kill(pid, SIGKILL);
      // SIGKILL cannot be caught, so this wait ends soon; it collects the child, which would
      // otherwise stay as a zombie.
      waitpid(pid, &status, 0);
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

std::string scratch_folder(const char* what) {
  std::string pattern = (fs::temp_directory_path() / (std::string("telvan_x_") + what + "_XXXXXX")).string();
  // mkdtemp writes the chosen name over the X's in the string itself. Callers take an empty result
  // as failure.
  if (!mkdtemp(pattern.data())) return "";
  return pattern;
}

bool copy_file(const std::string& from, const std::string& to) {
  // The overload with an error code reports a failure as false instead of throwing.
  std::error_code ec;
  return fs::copy_file(from, to, fs::copy_options::overwrite_existing, ec);
}

// The picture in an xwd file: a header of big-endian 32-bit words, the
// window name, the colour table, then the pixels as the server keeps them.
Image decode_xwd(const std::string& data) {
  Image image;
  // The fixed header is 25 words, 100 bytes. An image of width 0 tells the caller that decoding
  // failed.
  if (data.size() < 100) return image;
  auto word = [&](int i) {
    const auto* p = reinterpret_cast<const uint8_t*>(data.data()) + 4 * i;
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
  };
  const uint32_t header = word(0), width = word(4), height = word(5), byte_order = word(7);
  const uint32_t bits = word(11), line = word(12), colours = word(19);
  const uint32_t masks[3] = {word(14), word(15), word(16)};
  // The header size includes the window name, and a colour entry takes 12 bytes. With a header of
  // 107 bytes and 256 colours the pixels start at 107 + 3072 = 3179.
  const size_t start = header + size_t{colours} * 12;
  const uint32_t bytes = bits / 8;
  // Takes pixels of 3 or 4 bytes and refuses a file too short for its rows. The product is formed
  // in size_t, as 32 bits could overflow.
  if (bytes < 3 || bytes > 4 || start + size_t{line} * height > data.size()) return image;
  image.width = static_cast<int>(width);
  image.height = static_cast<int>(height);
  image.rgb.resize(size_t{width} * height * 3);
  for (uint32_t y = 0; y < height; ++y)
    for (uint32_t x = 0; x < width; ++x) {
      // Rows are stepped by the stored line length, which may include padding after the last
      // pixel.
      const auto* p = reinterpret_cast<const uint8_t*>(data.data()) + start + size_t{y} * line + size_t{x} * bytes;
      uint32_t v = 0;
      // Byte order 0 means the lowest byte comes first: AA 00 00 00 gives 0x000000AA. In the other
      // order the same value is stored as 00 00 00 AA.
      for (uint32_t b = 0; b < bytes; ++b)
        v |= uint32_t{p[b]} << (byte_order == 0 ? 8 * b : 8 * (bytes - 1 - b));
      for (int c = 0; c < 3; ++c) {
        const uint32_t m = masks[c];
        // A red mask of 0xFF0000 gives a shift of 16. __builtin_ctz is undefined for 0, hence the
        // test. The result is not rescaled, so channels are expected to be 8 bits wide.
        const int shift = m ? __builtin_ctz(m) : 0;
        image.rgb[(size_t{y} * width + x) * 3 + c] = static_cast<uint8_t>((v & m) >> shift);
      }
    }
  return image;
}

}  // namespace

std::string source_dir() { return TELVAN_TEST_SOURCE_DIR; }
std::string binary_dir() { return TELVAN_TEST_BINARY_DIR; }
std::string shared_data() { return TELVAN_TEST_SHARED_DATA; }

// Output read before a timeout is still handed to the caller, even though the result is then -1.
int run(const std::vector<std::string>& argv, std::string* out, int timeout_s, const std::vector<std::string>& extra_env) {
  int fds[2];
  if (pipe(fds) != 0) return -1;
  const pid_t pid = spawn(argv, child_environment(extra_env), fds[1]);
  // With our copy of the write end open, the read below would not see the end of the output when
  // the child exits.
  close(fds[1]);
  if (pid < 0) {
    close(fds[0]);
    return -1;
  }
  std::string text;
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(timeout_s);
  char buf[65536];
  for (;;) {
    pollfd p{fds[0], POLLIN, 0};
    // Waits at most 100 ms at a time, so that a silent child cannot hold up the check of the time
    // limit.
    if (poll(&p, 1, 100) > 0) {
      const ssize_t n = read(fds[0], buf, sizeof buf);
      if (n <= 0) break;
      text.append(buf, static_cast<size_t>(n));
    }
    if (std::chrono::steady_clock::now() > end) break;
  }
  close(fds[0]);
  if (out) *out = text;
  // The child gets the rest of the time to exit, rounded down to whole seconds but at least one.
  // It may have closed its output before it ends.
  return reap(pid, std::max(1, static_cast<int>(std::chrono::duration_cast<std::chrono::seconds>(
                                   end - std::chrono::steady_clock::now()).count())));
}

// The six configuration bytes are three 16-bit numbers, low byte first: 30 11 is 0x1130 = 4400, C8
// 00 is 200 and 19 00 is 25. Their length is passed because they contain zero bytes.
std::string make_test_home() {
  const std::string bruker = shared_data() + "/jcamp/official/BRUKER1.JCM";
  const std::string pe = shared_data() + "/jcamp/official/PE1800.DX";
  if (!fs::exists(bruker) || !fs::exists(pe)) return "";
  const std::string home = scratch_folder("home");
  if (home.empty()) return "";
  if (run({"bash", source_dir() + "/scripts/make_home.sh", home, binary_dir()}, nullptr, 60,
          {"TELVAN_MAKE_HOME_NO_DEMO=1"}) != 0)
    return "";
  // 4400 to 200 cm-1 and a peak tolerance of 25: the configuration editor
  // does not run.
  std::ofstream(home + "/TELVAN.CNF", std::ios::binary).write("\x30\x11\xC8\x00\x19\x00", 6);
  if (!copy_file(bruker, home + "/BRUKER1.DX") || !copy_file(pe, home + "/PE1800.DX")) return "";
  return home;
}

Image read_png(const std::string& path) {
  Image image;
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&png, path.c_str())) return image;
  png.format = PNG_FORMAT_RGB;
  // The size depends on the format, so the format has to be set first. Width and height of the
  // result are filled in only after the pixels were read, so a failure leaves them 0.
  image.rgb.resize(PNG_IMAGE_SIZE(png));
  if (!png_image_finish_read(&png, nullptr, image.rgb.data(), 0, nullptr)) return Image{};
  image.width = static_cast<int>(png.width);
  image.height = static_cast<int>(png.height);
  return image;
}

bool write_png(const std::string& path, const Image& image) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  png.width = static_cast<png_uint_32>(image.width);
  png.height = static_cast<png_uint_32>(image.height);
  png.format = PNG_FORMAT_RGB;
  // A row stride of 0 means rows without padding, which is how Image stores them.
  return png_image_write_to_file(&png, path.c_str(), 0, image.rgb.data(), 0, nullptr) != 0;
}

std::string run_headless(const std::string& script, int* exit_code) {
  const std::string home = make_test_home();
  // exit_code is left untouched here, so the caller should give it a failing value beforehand.
  if (home.empty()) return "";
  const std::string out = home + ".shots";
  fs::create_directories(out);
  // Pictures go beside the home: in it they would show in the browser.
  std::ostringstream steps;
  std::istringstream lines(script);
  // "png title.png" becomes "png <out>/title.png"; other lines pass unchanged. The names must be
  // relative, since the folder is put in front of whatever follows.
  for (std::string line; std::getline(lines, line);)
    steps << (line.rfind("png ", 0) == 0 ? "png " + out + "/" + line.substr(4) : line) << "\n";
  // The temporary stream is closed at the end of this statement, so the script is complete on disk
  // before the program starts.
  std::ofstream(out + "/steps.script") << steps.str();
  *exit_code = run({"bash", source_dir() + "/scripts/telvan.sh"}, nullptr, 60,
                   {"TELVAN_HOME=" + home, "TELVAN_DRIVES=C=" + home, "TELVAN_BUILD_DIR=" + binary_dir(),
                    "TELVAN_VIDEO=headless", "TELVAN_SCRIPT=" + out + "/steps.script"});
  // The home goes, but the pictures stay; removing their folder is left to the caller.
  fs::remove_all(home);
  return out;
}

XSession::XSession() {
  int fds[2];
  if (pipe(fds) != 0) return;
  // The server picks a free display itself and writes its number and a newline to the descriptor
  // given here.
  server_ = spawn({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", "1280x1024x24", "-nolisten", "tcp"},
                  child_environment({}), fds[1]);
  // If the server dies early, the read then sees the end of the pipe instead of waiting out the 15
  // seconds.
  close(fds[1]);
  std::string number;
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(15);
  while (std::chrono::steady_clock::now() < end && number.find('\n') == std::string::npos) {
    pollfd p{fds[0], POLLIN, 0};
    if (poll(&p, 1, 100) <= 0) continue;
    char c[16];
    const ssize_t n = read(fds[0], c, sizeof c);
    if (n <= 0) break;
    number.append(c, static_cast<size_t>(n));
  }
  close(fds[0]);
  // The number may arrive in pieces, so it counts only once its newline is there: "99" and a
  // newline give display 99. Otherwise display_ stays -1 and ok() is false.
  if (!number.empty() && number.find('\n') != std::string::npos) display_ = std::atoi(number.c_str());
}

XSession::~XSession() {
  // The program goes first, as it is a client of the server.
  if (program_ > 0) {
    kill(program_, SIGKILL);
    waitpid(program_, nullptr, 0);
  }
  if (server_ > 0) {
    // SIGTERM lets Xvfb remove its lock file and socket; reap kills it if it is still there after
    // 5 seconds.
    kill(server_, SIGTERM);
    reap(server_, 5);
  }
}

bool XSession::start_program(const std::string& home, const std::vector<std::string>& extra_env) {
  const std::string log = home + ".log";
  // The log lies beside the home, not in it. If it cannot be opened, spawn sends the output to
  // /dev/null.
  const int log_fd = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  std::vector<std::string> env{"DISPLAY=" + display(), "TELVAN_HOME=" + home, "TELVAN_DRIVES=C=" + home,
                               "TELVAN_BUILD_DIR=" + binary_dir(), "TELVAN_VIDEO=window"};
  env.insert(env.end(), extra_env.begin(), extra_env.end());
  program_ = spawn({"bash", source_dir() + "/scripts/telvan.sh"}, child_environment(env), log_fd);
  if (log_fd >= 0) close(log_fd);
  if (program_ < 0) return false;
  std::string out;
  // --sync makes xdotool wait for a matching window; the limit of 20 seconds ends that wait, and
  // the output is then empty.
  run({"xdotool", "search", "--sync", "--onlyvisible", "--name", "^TELVAN$"}, &out, 20, {"DISPLAY=" + display()});
  window_ = out.substr(0, out.find('\n'));
  // program_ stays set on this path, so the destructor still ends the program.
  if (window_.empty()) return false;
  // Lets the first screen finish drawing before a test sends input.
  settled_screenshot();
  return true;
}

int XSession::wait_program(int timeout_s) {
  const int status = reap(program_, timeout_s);
  // The child has been collected, and its process id may be reused; the destructor must not signal
  // it.
  program_ = -1;
  return status;
}

bool XSession::xdo(const std::vector<std::string>& args) {
  std::vector<std::string> argv{"xdotool"};
  for (const std::string& a : args) argv.push_back(a == "WINDOW" ? window_ : a);
  const bool ok = run(argv, nullptr, 20, {"DISPLAY=" + display()}) == 0;
  // A short time for the program to take in the event before the next one. The result reports only
  // whether xdotool succeeded.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  return ok;
}

bool XSession::close_window() {
  // libX11 is there wherever SDL shows windows on X; it is opened here so
  // that the test program needs no X library at link time.
  void* x11 = dlopen("libX11.so.6", RTLD_NOW);
  if (!x11) return false;
  auto open_display = reinterpret_cast<Display* (*)(const char*)>(dlsym(x11, "XOpenDisplay"));
  auto intern = reinterpret_cast<Atom (*)(Display*, const char*, Bool)>(dlsym(x11, "XInternAtom"));
  auto send = reinterpret_cast<Status (*)(Display*, Window, Bool, long, XEvent*)>(dlsym(x11, "XSendEvent"));
  auto flush = reinterpret_cast<int (*)(Display*)>(dlsym(x11, "XFlush"));
  auto close_display = reinterpret_cast<int (*)(Display*)>(dlsym(x11, "XCloseDisplay"));
  Display* d = open_display && intern && send && flush && close_display ? open_display(display().c_str()) : nullptr;
  if (!d) {
    dlclose(x11);
    return false;
  }
  XEvent e{};
  e.xclient.type = ClientMessage;
  // xdotool prints the window id in decimal.
  e.xclient.window = std::strtoul(window_.c_str(), nullptr, 10);
  e.xclient.message_type = intern(d, "WM_PROTOCOLS", False);
  e.xclient.format = 32;
  // Format 32 means the data are read as longs: first the protocol atom, then a time stamp. The
  // program can answer this request with its own orderly exit, which destroying the window would
  // not allow.
  e.xclient.data.l[0] = static_cast<long>(intern(d, "WM_DELETE_WINDOW", False));
  e.xclient.data.l[1] = CurrentTime;
  // With an empty event mask the event goes to the client that created the window.
  const bool sent = send(d, e.xclient.window, False, NoEventMask, &e) != 0;
  flush(d);
  close_display(d);
  dlclose(x11);
  return sent;
}

Image XSession::screenshot() {
  std::string data;
  run({"xwd", "-root", "-silent", "-display", display()}, &data, 20);
  // When xwd fails the data are empty, and the image comes back with width 0.
  return decode_xwd(data);
}

Image XSession::settled_screenshot() {
  Image last = screenshot();
  // At most 40 pauses of 150 ms, 6 seconds besides the captures. A screen that keeps changing is
  // returned as last seen, so the comparison in the test decides.
  for (int i = 0; i < 40; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    Image now = screenshot();
    if (now == last) return now;
    last = std::move(now);
  }
  return last;
}

Rect XSession::window_rect() {
  std::string out;
  run({"xdotool", "getwindowgeometry", "--shell", window_}, &out, 20, {"DISPLAY=" + display()});
  Rect r;
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);) {
    // The output has lines such as WIDTH=640; names not asked for below are passed over. If
    // xdotool fails, the sizes stay 0.
    const auto eq = line.find('=');
    if (eq == std::string::npos) continue;
    const std::string name = line.substr(0, eq);
    const int value = std::atoi(line.c_str() + eq + 1);
    if (name == "X") r.x = value;
    if (name == "Y") r.y = value;
    if (name == "WIDTH") r.w = value;
    if (name == "HEIGHT") r.h = value;
  }
  return r;
}

double XSession::cpu_seconds() const {
  std::ifstream in("/proc/" + std::to_string(program_) + "/stat");
  std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The process name stands in parentheses and may itself contain spaces or parentheses, so fields
  // are counted from the last closing one.
  const auto close = stat.rfind(')');
  if (close == std::string::npos) return -1;
  std::istringstream fields(stat.substr(close + 2));
  std::string field;
  long utime = 0, stime = 0;
  // After the name: state is field 3; utime and stime are fields 14 and 15.
  for (int i = 3; i <= 15 && fields >> field; ++i) {
    if (i == 14) utime = std::atol(field.c_str());
    if (i == 15) stime = std::atol(field.c_str());
  }
  // The times are in clock ticks: 150 ticks at 100 a second are 1.5 seconds. They cover the
  // process program_ itself, without children still running.
  return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

int picture_differences(const Image& shot, const Rect& area, const Image& expected, int pointer_x, int pointer_y,
                        int* pointer_differs) {
  int outside = 0, under = 0;
  // -1 sets a missing picture or window apart from a perfect match; pointer_differs is not written
  // then.
  if (expected.width <= 0 || area.w <= 0 || area.h <= 0) return -1;
  // Scalers pick a source pixel for each screen pixel either from the
  // screen pixel's left edge or from its centre; at a scale that is not a
  // whole number the two differ by one screen pixel now and then, so a
  // picture pixel matches when the screen pixel either rule gives for it
  // shows it.
  auto screen_of = [](int p, int offset, int shown, int size, bool centre) {
    const double s = static_cast<double>(shown) / size;
    // At a scale of 1.25, picture pixel 1 is found at screen pixel 2 by the edge rule and at 1 by
    // the centre rule. At scale 1 both rules give the same pixel.
    return offset + static_cast<int>(centre ? std::floor((p + 0.5) * s) : std::ceil(p * s));
  };
  for (int y = 0; y < expected.height; ++y)
    for (int x = 0; x < expected.width; ++x) {
      bool same = false;
      for (const bool centre : {true, false}) {
        const int sx = screen_of(x, area.x, area.w, expected.width, centre);
        const int sy = screen_of(y, area.y, area.h, expected.height, centre);
        // Image::at does not check its range, so the bounds come first. A picture pixel that falls
        // outside the screenshot counts as different.
        if (sx >= 0 && sy >= 0 && sx < shot.width && sy < shot.height && shot.at(sx, sy) == expected.at(x, y))
          same = true;
      }
      if (same) continue;
      // The box is in picture pixels, whatever the scale: a pointer at 600, 400 covers 600 to 615
      // and 400 to 415.
      const bool pointer = x >= pointer_x && x < pointer_x + 16 && y >= pointer_y && y < pointer_y + 16;
      ++(pointer ? under : outside);
    }
  if (pointer_differs) *pointer_differs = under;
  return outside;
}

}  // namespace xwin
