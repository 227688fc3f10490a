// The end-to-end harness: a temporary home, the program started in it as a
// child process with a clean environment, a timeout, and PNG decoding.
#include "tests/e2e/e2e_support.h"

#include <gtest/gtest.h>
#include <png.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

// A variable that is set but empty counts as unset, so the fallback applies then too.
std::string env_or(const char* name, const std::string& fallback) {
  const char* value = std::getenv(name);
  return value && *value ? value : fallback;
}

// The runs' folders are removed when the test program ends, unless a test
// failed (then they stay for a look at the screens and files).
std::vector<fs::path>& run_folders() {
  // Built on first use. run_telvan calls this before it registers remove_run_folders with atexit,
  // and exit undoes things in reverse order, so the list still exists when the handler walks it.
  static std::vector<fs::path> folders;
  return folders;
}

void remove_run_folders() {
  if (::testing::UnitTest::GetInstance()->failed_test_count() > 0) return;
  // The error_code overload keeps remove_all from throwing on a file system error; an exception
  // leaving an atexit handler would end the process through std::terminate.
  std::error_code ignored;
  for (const fs::path& folder : run_folders()) fs::remove_all(folder, ignored);
}

std::string binary_dir() { return env_or("TELVAN_BINARY_DIR", fs::current_path().string()); }
std::string source_dir() { return env_or("TELVAN_SOURCE_DIR", fs::current_path().string() + "/.."); }

void write_host_file(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Script lines "png NAME" with a relative NAME write into out_dir.
std::string script_for(const std::string& script, const std::string& out_dir) {
  std::istringstream in(script);
  std::string line, result;
  while (std::getline(in, line)) {
    size_t start = line.find_first_not_of(" \t");
    if (start != std::string::npos && line.compare(start, 4, "png ") == 0) {
      std::string target = line.substr(start + 4);
      // With nothing but blanks after "png ", find_first_not_of gives npos and the erase empties
      // the target, so the line passes through unchanged. "png listing.png" becomes "png
      // <out_dir>/listing.png"; a target starting with a slash is kept.
      target.erase(0, target.find_first_not_of(" \t"));
      if (!target.empty() && target[0] != '/') line = "png " + out_dir + "/" + target;
    }
    result += line + "\n";
  }
  return result;
}

// Runs argv with env in dir; stdout and stderr into output_path. Returns the
// exit status, -1 on a signal, -2 after the timeout.
int run_child(const std::vector<std::string>& argv, const std::vector<std::string>& env,
              const std::string& dir, const std::string& output_path, int timeout_seconds) {
  // These arrays borrow the strings' own buffers, so argv and env must stay unmodified until
  // execve. Both end in a null pointer, as execve requires.
  std::vector<char*> args, envp;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  for (const auto& e : env) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  const pid_t pid = fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    // Append mode makes every write land at the end of the file, so stdout and stderr share it
    // without overwriting each other.
    FILE* out = std::fopen(output_path.c_str(), "ab");
    if (out) {
      dup2(fileno(out), 1);
      dup2(fileno(out), 2);
    }
    // No terminal input for the program: the script is its keyboard.
    FILE* null_in = std::fopen("/dev/null", "rb");
    if (null_in) dup2(fileno(null_in), 0);
    if (chdir(dir.c_str()) != 0) _exit(127);
    execve(args[0], args.data(), envp.data());
    // _exit rather than exit: the child holds a copy of the parent's atexit list, and running
    // remove_run_folders here could delete the folders of the tests in progress. The caller sees
    // 127 when chdir or execve fails.
    _exit(127);
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeout_seconds);
  for (;;) {
    int status = 0;
    // WNOHANG returns at once while the child still runs, which lets the loop check the deadline
    // between 5 ms sleeps.
    const pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == pid) {
      if (WIFEXITED(status)) return WEXITSTATUS(status);
      return -1;
    }
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      // Reaps the killed child, so that no zombie is left behind.
      waitpid(pid, &status, 0);
      return -2;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

std::vector<std::string> base_environment() {
  std::vector<std::string> env;
  // Only these names are passed on. Other variables of the test process, TELVAN_ ones included,
  // reach the child only if run_telvan or options.env adds them.
  for (const char* name : {"PATH", "LANG", "LC_ALL", "ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"}) {
    const char* value = std::getenv(name);
    if (value) env.push_back(std::string(name) + "=" + value);
  }
  return env;
}

}  // namespace

// A file that cannot be opened gives an empty string, the same as an empty file; host_file_exists
// tells the two apart.
std::string read_host_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

bool host_file_exists(const std::string& path) { return fs::exists(path); }

E2eResult run_telvan(const E2eOptions& options) {
  E2eResult result{-1, "", "", ""};
  char pattern[] = "/tmp/telvan_e2e_XXXXXX";
  // mkdtemp replaces the X characters in place, so pattern must be a writable array, and it holds
  // the real path afterwards.
  if (!mkdtemp(pattern)) return result;
  const fs::path root = pattern;
  // The list is empty only before the first successful mkdtemp, so the handler is registered once.
  if (run_folders().empty()) std::atexit(remove_run_folders);
  run_folders().push_back(root);
  result.home = (root / "home").string();
  result.out_dir = (root / "out").string();
  fs::create_directories(result.out_dir);
  const std::string output_path = result.out_dir + "/output.txt";

  std::vector<std::string> env = base_environment();
  if (!options.demo_data) env.push_back("TELVAN_MAKE_HOME_NO_DEMO=1");
  // The 60 second limit here is separate from options.timeout_seconds, which covers only the
  // program's own run.
  const int made = run_child({"/bin/bash", source_dir() + "/scripts/make_home.sh", result.home, binary_dir()},
                             env, root.string(), result.out_dir + "/make_home.txt", 60);
  if (made != 0) {
    result.output = "make_home.sh failed: " + read_host_file(result.out_dir + "/make_home.txt");
    return result;
  }
  // Three little-endian 16-bit words: 0x1130 = 4400, 0x00C8 = 200, 0x0019 = 25. The explicit
  // length 6 is needed because the literal contains zero bytes. Files from options are written
  // afterwards, so one named TELVAN.CNF replaces this.
  if (options.write_config) write_host_file(fs::path(result.home) / "TELVAN.CNF", std::string("\x30\x11\xC8\x00\x19\x00", 6));
  for (const auto& [name, bytes] : options.files) write_host_file(fs::path(result.home) / name, bytes);
  const std::string script_path = result.out_dir + "/script.txt";
  write_host_file(script_path, script_for(options.script, result.out_dir));

  std::string drives = "C=" + result.home;
  if (!options.extra_drives.empty()) drives += ";" + options.extra_drives;
  env.push_back("TELVAN_DRIVES=" + drives);
  env.push_back("TELVAN_HOME=" + result.home);
  env.push_back("TELVAN_VIDEO=headless");
  env.push_back("TELVAN_SCRIPT=" + script_path);
  env.push_back("HOME=" + result.home);
  for (const auto& e : options.env) env.push_back(e);

  result.exit_code = run_child({binary_dir() + "/app/main/telvan"}, env, result.home, output_path,
                               options.timeout_seconds);
  result.output = read_host_file(output_path);
  return result;
}

// ---------------------------------------------------------------------------
// PNG decoding
// ---------------------------------------------------------------------------

namespace {

// The position in the table is the colour index the tests compare with. Entry 6 is brown, with its
// green halved, not dark yellow.
constexpr uint8_t EGA_RGB[16][3] = {
    {0x00, 0x00, 0x00}, {0x00, 0x00, 0xAA}, {0x00, 0xAA, 0x00}, {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00}, {0xAA, 0x00, 0xAA}, {0xAA, 0x55, 0x00}, {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55}, {0x55, 0x55, 0xFF}, {0x55, 0xFF, 0x55}, {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55}, {0xFF, 0x55, 0xFF}, {0xFF, 0xFF, 0x55}, {0xFF, 0xFF, 0xFF}};

// Least squared RGB distance: (250, 90, 80) is 75 away from entry 12 and becomes 12. An exact
// palette colour has distance 0, and a tie goes to the lower index.
uint8_t nearest_ega(int r, int g, int b) {
  int best = 0, best_distance = 1 << 30;
  for (int i = 0; i < 16; ++i) {
    const int dr = r - EGA_RGB[i][0], dg = g - EGA_RGB[i][1], db = b - EGA_RGB[i][2];
    const int distance = dr * dr + dg * dg + db * db;
    if (distance < best_distance) {
      best_distance = distance;
      best = i;
    }
  }
  return static_cast<uint8_t>(best);
}

}  // namespace

std::vector<uint8_t> read_png_indices(const std::string& path, int& width, int& height) {
  width = height = 0;
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return {};
  // Must be set before PNG_IMAGE_SIZE, which computes the buffer size from the format: three bytes
  // a pixel here.
  image.format = PNG_FORMAT_RGB;
  std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) {
    png_image_free(&image);
    return {};
  }
  // Set only after a complete decode, so a failure leaves both at 0 beside the empty result.
  width = static_cast<int>(image.width);
  height = static_cast<int>(image.height);
  std::vector<uint8_t> indices(static_cast<size_t>(width) * height);
  // In a 640-wide image, pixel (195, 30) is i = 30 * 640 + 195 = 19395 and its red byte is
  // rgb[58185].
  for (size_t i = 0; i < indices.size(); ++i)
    indices[i] = nearest_ega(rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2]);
  return indices;
}
