// A child program on the text screen: its output on the teletype, scripted
// lines handed to it only while it reads, end of input when the script ends.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "platform/display_internal.h"
#include "platform/internal.h"
#include "platform/platform.h"

namespace {

struct Quit {};

// Starts `sh -c script` with pipes as its standard input and output (a
// stand-in for one of our line-oriented tools) and runs it on the teletype.
int run_on_teletype(const char* script) {
  int in[2], out[2];
  if (pipe(in) != 0 || pipe(out) != 0) return -100;
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(in[0], 0);
    dup2(out[1], 1);
    close(in[0]); close(in[1]); close(out[0]); close(out[1]);
    execl("/bin/sh", "sh", "-c", script, static_cast<char*>(nullptr));
    _exit(127);
  }
  close(in[0]);
  close(out[1]);
  const int code = console_run_child(in[1], out[0], pid);
  close(in[1]);
  close(out[0]);
  return code;
}

class Child : public ::testing::Test {
 protected:
  void SetUp() override {
    platform_set_quit_handler([] { throw Quit{}; });
    ASSERT_EQ(graphics_open(), GR_OK);
    graphics_close();
    ASSERT_TRUE(console_is_teletype());
  }
  void TearDown() override { platform_set_quit_handler(nullptr); }
};

TEST_F(Child, LinesGoToTheChildWhileItReadsAndTheRestStaysForUs) {
  script_load_text("type 4000\nkey Enter\ntype 400\nkey Enter\nkey Esc\n");
  const int code = run_on_teletype(
      "printf 'High? '; read a; printf 'Low? '; read b; echo \"range $a-$b\"; exit 7");
  EXPECT_EQ(code, 7);
  EXPECT_EQ(gfx::teletype_row(0), "High? 4000");
  EXPECT_EQ(gfx::teletype_row(1), "Low? 400");
  EXPECT_EQ(gfx::teletype_row(2), "range 4000-400");
  EXPECT_EQ(bios_read_key(), 0x011B);   // Esc was not handed to the child
}

TEST_F(Child, TheEndOfTheScriptIsTheEndOfTheChildsInput) {
  script_load_text("type x\nkey Backspace\ntype yes\nkey Enter\n");
  const int code = run_on_teletype("read a; echo \"<$a>\"; if read b; then exit 1; else exit 3; fi");
  EXPECT_EQ(code, 3);
  EXPECT_EQ(gfx::teletype_row(1), "<yes>");
}

// Our text-mode programs answer a line "?" with their help: F1 on an empty
// line types it; elsewhere in a line F1 types nothing.
TEST_F(Child, FOneOnAnEmptyLineAsksTheChildForItsHelp) {
  script_load_text("key F1\ntype 12\nkey F1\nkey Enter\n");
  const int code = run_on_teletype("read a; echo \"<$a>\"; read b; echo \"<$b>\"");
  EXPECT_EQ(code, 0);
  EXPECT_EQ(gfx::teletype_row(0), "?");
  EXPECT_EQ(gfx::teletype_row(1), "<?>");
  EXPECT_EQ(gfx::teletype_row(2), "12");
  EXPECT_EQ(gfx::teletype_row(3), "<12>");
}

}  // namespace
