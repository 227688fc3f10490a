// Starting programs: the argument vector arrives as given (no shell), the
// child sees the parent's drives and current directory, and a program that
// cannot start gives -1 with the DOS error and leaves no process behind.
#include <sys/wait.h>

#include <cstdlib>
#include <cstring>

#include "tests/platform/dos_fixture.h"

namespace {

// When this test program is started as the child of a test, it reports
// what it received to the file named in TELVAN_TEST_CHILD and ends with
// exit code 7, before any test runs.
void report_as_child() {
  const char* report = getenv("TELVAN_TEST_CHILD");
  if (!report) return;
  std::ifstream cmdline("/proc/self/cmdline", std::ios::binary);
  std::string args(std::istreambuf_iterator<char>(cmdline), {});
  std::ofstream out(report, std::ios::binary);
  out << args << "|ppid=" << getppid();
  char cwd[80] = "";
  dos_get_cwd(cwd, sizeof cwd);
  out << "|cwd=" << cwd << "|drive=" << dos_get_drive() << "|label=";
  DosFind f;
  if (dos_find_first("D:\\*.*", FA_LABEL, &f) == 0) out << f.name;
  out.close();
  _exit(7);
}

struct ChildReport : ::testing::Environment {
  void SetUp() override { report_as_child(); }
};
const auto* child_report = ::testing::AddGlobalTestEnvironment(new ChildReport);

class DosSpawn : public DosDrives {
 protected:
  std::string report;
  void SetUp() override {
    DosDrives::SetUp();
    std::filesystem::copy_file("/proc/self/exe", host("CHILD.EXE"));
    std::filesystem::permissions(host("CHILD.EXE"), std::filesystem::perms::owner_all);
    report = root + "/report.txt";
    setenv("TELVAN_TEST_CHILD", report.c_str(), 1);
  }
  void TearDown() override {
    unsetenv("TELVAN_TEST_CHILD");
    DosDrives::TearDown();
  }
  std::string read_report() const {
    std::ifstream in(report, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
};

TEST_F(DosSpawn, ArgumentsArriveAsGivenWithoutAShell) {
  std::string marker = root + "/shell_ran";
  std::string tricky = "two words; touch " + marker;
  std::filesystem::create_directories(host("SUB"));
  ASSERT_EQ(dos_chdir("C:\\SUB"), 0);
  dos_set_volume_label(3, "DATA");
  const char* argv[] = {"C:\\CHILD.EXE", tricky.c_str(), "", "C:\\SUB\\A.SP", nullptr};
  EXPECT_EQ(dos_spawn(argv), 7);
  std::string expected = std::string("C:\\CHILD.EXE") + '\0' + tricky + '\0' + '\0' + "C:\\SUB\\A.SP" + '\0' +
                         "|ppid=" + std::to_string(getpid()) + "|cwd=C:\\SUB|drive=2|label=DATA";
  EXPECT_EQ(read_report(), expected);
  EXPECT_FALSE(std::filesystem::exists(marker));
}

TEST_F(DosSpawn, BareNameFromCurrentDirectoryThenHomeRoot) {
  std::filesystem::create_directories(host("SUB"));
  ASSERT_EQ(dos_chdir("C:\\SUB"), 0);
  const char* argv[] = {"child.exe", nullptr};
  EXPECT_EQ(dos_spawn(argv), 7);
  EXPECT_NE(read_report().find("|cwd=C:\\SUB|"), std::string::npos);
}

// A program started from a shell: C: is TELVAN_HOME (or the working
// directory), the working directory inside it is C's current directory.
TEST_F(DosSpawn, StartUpDriveAndDirectoryFromTheEnvironment) {
  std::filesystem::create_directories(host("Work Area"));
  std::filesystem::create_directories(root + "/d/elsewhere");
  struct Case {
    std::string work_dir;
    std::vector<std::string> env;
    const char* expected;
  };
  const Case cases[] = {
      {host("Work Area"), {"TELVAN_HOME=" + host("")}, "|cwd=C:\\WORKAR~1|drive=2|"},
      {host("Work Area"), {}, "|cwd=C:\\|drive=2|"},   // C: is the start-up folder itself
      {root + "/d/elsewhere", {"TELVAN_HOME=" + host("")}, "|cwd=C:\\|drive=2|"},
      {root, {"TELVAN_DRIVES=C=" + host("") + ";D=" + root + "/d"}, "|cwd=C:\\|drive=2|"},
      {root, {"TELVAN_DRIVES=D=" + root + "/d", "TELVAN_CWD=D:\\ELSEWH~1"}, "|cwd=D:\\ELSEWH~1|drive=3|"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    std::filesystem::remove(report);
    std::vector<std::string> env_text = {"TELVAN_TEST_CHILD=" + report, "HOME=" + root + "/d"};
    env_text.insert(env_text.end(), c.env.begin(), c.env.end());
    std::vector<char*> env;
    for (std::string& e : env_text) env.push_back(e.data());
    env.push_back(nullptr);
    std::string exe = host("CHILD.EXE");
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      if (chdir(c.work_dir.c_str()) != 0) _exit(99);
      char* argv[] = {exe.data(), nullptr};
      execve(exe.c_str(), argv, env.data());
      _exit(98);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_EQ(WEXITSTATUS(status), 7);
    EXPECT_NE(read_report().find(c.expected), std::string::npos) << read_report();
  }
}

TEST_F(DosSpawn, ProgramsThatCannotStart) {
  write_host("TEXT.TXT", "not a program");
  write_host("BAD.EXE", "\x01\x02 no known format");
  std::filesystem::permissions(host("BAD.EXE"), std::filesystem::perms::owner_all);
  std::filesystem::create_directories(host("DIR.EXE"));
  struct Case {
    const char* program;
    int error;
  };
  const Case cases[] = {
      {"C:\\NOSUCH.EXE", DOS_ENOENT},
      {"NOSUCH.EXE", DOS_ENOENT},
      {"C:\\NODIR\\X.EXE", DOS_ENOPATH},
      {"C:\\TEXT.TXT", DOS_EACCES},   // not executable
      {"C:\\BAD.EXE", DOS_ENOEXEC},
      {"C:\\DIR.EXE", DOS_EACCES},
      {"F:\\X.EXE", DOS_ENOTREADY},
      {"", DOS_EINVAL},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.program);
    const char* argv[] = {c.program, "x", nullptr};
    EXPECT_EQ(dos_spawn(argv), -1);
    EXPECT_EQ(dos_last_error(), c.error);
  }
  EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1);   // no child left over
  EXPECT_EQ(errno, ECHILD);
  EXPECT_FALSE(std::filesystem::exists(report));
}

}  // namespace
