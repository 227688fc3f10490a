// The program on a home it cannot write, and two programs on one home.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <thread>
#include <vector>

#include "tests/e2e/e2e_support.h"
#include "tests/faults/tools_support.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr uint8_t LIGHTRED_INDEX = 12;
constexpr uint8_t LIGHTCYAN_INDEX = 11;

// Pixels of one colour in the status line (the bottom 40 rows).
int status_line_pixels(const std::string& png, uint8_t colour) {
  int width = 0, height = 0;
  const std::vector<uint8_t> pixels = read_png_indices(png, width, height);
  int count = 0;
  for (int y = height - 40; y >= 0 && y < height; ++y)
    for (int x = 0; x < width; ++x) count += pixels[static_cast<size_t>(y * width + x)] == colour;
  return count;
}

// A home whose every write fails (a full disk): the browser says why on the
// status line and waits for a key, each time it is asked again, and Ctrl+C
// ends the program.
TEST(FullHome, TheBrowserSaysWhyWaitsAndEndsOnCtrlC) {
  E2eOptions options;
  options.env = {"TELVAN_FAIL_WRITE=1+"};
  options.timeout_seconds = 30;
  options.script =
      "key Enter\nwait 1\npng first.png\n"
      "key x\nwait 1\npng second.png\n"
      "key Ctrl+C\n";
  const E2eResult result = run_telvan(options);
  ASSERT_EQ(result.exit_code, 0) << "the program spun or crashed: " << result.output;
  for (const char* shot : {"first.png", "second.png"}) {
    SCOPED_TRACE(shot);
    EXPECT_GT(status_line_pixels(result.out_dir + "/" + shot, LIGHTRED_INDEX), 5000)
        << "no error on the status line";
  }
  EXPECT_FALSE(fs::exists(fs::path(result.home) / "MENU.MDJ"));
  EXPECT_FALSE(fs::exists(fs::path(result.home) / "MENU.~SR"));
}

// Starts the program in home under script; returns its process id.
pid_t start_program(const fs::path& home, const fs::path& script, const fs::path& output) {
  std::vector<std::string> env = {"TELVAN_VIDEO=headless", "TELVAN_DRIVES=C=" + home.string(),
                                  "TELVAN_HOME=" + home.string(), "TELVAN_SCRIPT=" + script.string(),
                                  "HOME=" + home.string()};
  for (const char* name : {"PATH", "ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"})
    if (const char* value = std::getenv(name)) env.push_back(std::string(name) + "=" + value);
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  const std::string program = binary_dir() + "/app/main/telvan";
  const std::string shell_line = "cd '" + home.string() + "' && exec '" + program + "' > '" + output.string() +
                                 "' 2>&1 < /dev/null";
  const char* argv[] = {"/bin/sh", "-c", shell_line.c_str(), nullptr};
  pid_t pid = -1;
  if (posix_spawn(&pid, "/bin/sh", nullptr, nullptr, const_cast<char**>(argv), envp.data()) != 0) return -1;
  return pid;
}

// The exit code, or -1 after a signal, -2 when it had to be stopped.
int wait_for(pid_t pid, int seconds) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  for (;;) {
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      return -2;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

// Two programs on one home at the same time: the first keeps listing its
// folder while the second starts and lists another; each sees its own
// folder, and the second's work files are apart from the first's.
TEST(TwoPrograms, EachListsItsOwnFolder) {
  ScratchFolder scratch;
  const fs::path home = scratch.path() / "home";
  const std::string make_home = "TELVAN_MAKE_HOME_NO_DEMO=1 bash '" + std::string(std::getenv("TELVAN_SOURCE_DIR")) +
                                "/scripts/make_home.sh' '" + home.string() + "' '" + binary_dir() + "' > /dev/null";
  ASSERT_EQ(std::system(make_home.c_str()), 0);
  spit(home / "TELVAN.CNF", std::string("\x30\x11\xC8\x00\x19\x00", 6));
  fs::create_directories(home / "ALPHA");
  fs::create_directories(home / "BETA");
  spit(home / "ALPHA" / "FIRST.DX", small_dx_text("FIRST"));
  spit(home / "BETA" / "SECOND.DX", small_dx_text("SECOND"));

  // In the root listing ALPHA is the second entry and BETA the third; in
  // either folder the parent is the third. The first program goes in and
  // out of ALPHA many times and ends inside it; the second goes into BETA.
  std::string first = "key Enter\n";
  for (int i = 0; i < 300; ++i) first += "key Down Enter\nkey Down Down Enter\n";
  first += "key Down Enter\nwait 1\npng " + (scratch.path() / "first.png").string() + "\nkey Ctrl+C\n";
  const std::string second = "key Enter\nkey Down Down Enter\nwait 1\npng " +
                             (scratch.path() / "second.png").string() + "\nkey Ctrl+C\n";
  spit(scratch.path() / "first.tvs", first);
  spit(scratch.path() / "second.tvs", second);

  const pid_t a = start_program(home, scratch.path() / "first.tvs", scratch.path() / "first.txt");
  ASSERT_GT(a, 0);
  // The second starts once the first has listed the home.
  for (int i = 0; i < 2000 && !fs::exists(home / "MENU.MDJ"); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  const pid_t b = start_program(home, scratch.path() / "second.tvs", scratch.path() / "second.txt");
  ASSERT_GT(b, 0);
  const int b_exit = wait_for(b, 60);
  const bool a_still_running = waitpid(a, nullptr, WNOHANG) == 0;
  const int a_exit = wait_for(a, 120);
  ASSERT_EQ(a_exit, 0) << slurp(scratch.path() / "first.txt");
  ASSERT_EQ(b_exit, 0) << slurp(scratch.path() / "second.txt");
  ASSERT_TRUE(a_still_running) << "the first program ended before the second had run";
  EXPECT_TRUE(fs::exists(home / "TVWORK.1" / "MENU.MDJ")) << "the second program's listing";

  // Each screen: its own folder listed (the error colour nowhere on the
  // status line), and the folder's one spectrum file in the listing.
  const std::string first_listing = slurp(home / "MENU.MDJ");
  const std::string second_listing = slurp(home / "TVWORK.1" / "MENU.MDJ");
  EXPECT_NE(first_listing.find("FIRST.DX"), std::string::npos);
  EXPECT_EQ(first_listing.find("SECOND.DX"), std::string::npos);
  EXPECT_NE(second_listing.find("SECOND.DX"), std::string::npos);
  EXPECT_EQ(second_listing.find("FIRST.DX"), std::string::npos);
  for (const char* shot : {"first.png", "second.png"}) {
    SCOPED_TRACE(shot);
    EXPECT_EQ(status_line_pixels((scratch.path() / shot).string(), LIGHTRED_INDEX), 0);
    EXPECT_GT(status_line_pixels((scratch.path() / shot).string(), LIGHTCYAN_INDEX), 1000);
  }
}

}  // namespace
