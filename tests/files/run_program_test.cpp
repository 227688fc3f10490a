#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "files/files.h"

TEST(SplitArguments, SplitsAtEveryBlankWithoutQuoting) {
  struct Case {
    const char* line;
    int count;
    const char* third;
  } cases[] = {
      {"PROG A B", 3, "B"},
      {"PROG A  B", 4, ""},          // two blanks: an empty argument between
      {"PROG \"A B\"", 3, "B\""},    // no quoting
      {"PROG", 1, nullptr},
      {"PROG A ", 3, ""},            // a trailing blank starts an empty argument
      {"A B C D E F G H I J", 10, "C"},
      {"A B C D E F G H I J K", -1, nullptr},   // more than ten arguments: refused
  };
  char arguments[MAX_ARGUMENTS][ARGUMENT_SIZE];
  for (const auto& c : cases) {
    EXPECT_EQ(split_arguments(arguments, c.line), c.count) << c.line;
    if (c.third && c.count >= 3) {
      EXPECT_STREQ(arguments[2], c.third) << c.line;
    }
  }
  const std::string longest = "P " + std::string(79, 'x');
  EXPECT_EQ(split_arguments(arguments, longest.c_str()), 2);
  EXPECT_EQ(split_arguments(arguments, ("P " + std::string(80, 'x')).c_str()), -1);
}

class RunProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/telvan_run_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder = pattern;
    dos_set_drive_map(("C=" + folder).c_str());
    copy_string("C:", ws.home_dir);
    ASSERT_EQ(graphics_open(), GR_OK);
    compute_layout();
    script_load_text("");   // virtual clock: the pauses after messages cost no time
    // A program that records its arguments, one a line, beside itself.
    std::ofstream(folder + "/ECHO.EXE") << "#!/bin/sh\nfor a in \"$@\"; do echo \"[$a]\"; done > \""
                                        << folder << "/args.txt\"\nexit 3\n";
    chmod((folder + "/ECHO.EXE").c_str(), 0755);
  }
  void TearDown() override { std::filesystem::remove_all(folder); }
  std::string read(const std::string& name) {
    std::ifstream in(folder + "/" + name);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  std::string folder;
};

TEST_F(RunProgram, StartsFromTheVectorNeverThroughAShell) {
  EXPECT_EQ(run_program(0, "C:\\ECHO.EXE a  ;touch C:\\PWNED $(id)"), 3);
  EXPECT_EQ(read("args.txt"), "[a]\n[]\n[;touch]\n[C:\\PWNED]\n[$(id)]\n");
  EXPECT_FALSE(std::filesystem::exists(folder + "/PWNED"));
  EXPECT_TRUE(graphics_is_open());
}

TEST_F(RunProgram, FailuresReportAndAnswerMinusOne) {
  EXPECT_EQ(run_program(0, "C:\\MISSING.EXE x"), -1);
  EXPECT_EQ(framebuffer()[(layout.bar_top + 5) * 640 + 320], RED);   // the error text
  const std::string too_many = "C:\\ECHO.EXE 1 2 3 4 5 6 7 8 9 10";
  EXPECT_EQ(run_program(0, too_many.c_str()), -1);
  EXPECT_FALSE(std::filesystem::exists(folder + "/args.txt"));
  heap_set_free_bytes(500);
  EXPECT_EQ(run_program(0, "C:\\ECHO.EXE"), -1);   // "Not enough memory to allocate arguments"
  heap_set_free_bytes(60000);
  EXPECT_FALSE(std::filesystem::exists(folder + "/args.txt"));
}

TEST_F(RunProgram, FullScreenClosesGraphicsWaitsForAKeyAndReopens) {
  script_load_text("key Enter\nkey Esc\n");
  EXPECT_EQ(run_program(1, "C:\\MISSING.EXE"), -1);
  EXPECT_TRUE(graphics_is_open());
  // One key was taken by "Press any key to return to TELVAN".
  EXPECT_EQ(bios_read_key(), KEY_ESC);
}
