// Buffered handles against a model of the file, creation rules, file
// times, whole-file operations, a full disk, and the NUL and PRN devices.
#include <fcntl.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstring>
#include <ctime>
#include <random>

#include "platform/internal.h"
#include "tests/platform/dos_fixture.h"

namespace {

using DosHandles = DosDrives;

// Random seeks, reads, byte reads and writes through one handle give what
// the same operations on a byte vector give.
TEST_F(DosHandles, BufferedHandleMatchesAPlainFile) {
  std::mt19937 rng(1994);
  std::string model(300000, 0);
  for (char& c : model) c = static_cast<char>(rng());
  write_host("DATA.BIN", model);
  int h = dos_open("C:\\DATA.BIN", DOS_READWRITE);
  ASSERT_GE(h, 0);
  size_t pos = 0;
  std::vector<char> buf(200000);
  for (int step = 0; step < 3000; ++step) {
    int op = static_cast<int>(rng() % 10);
    if (op < 3) {   // seek, each way
      int whence = static_cast<int>(rng() % 3);
      // The target may lie up to 9 bytes past the end. Such a seek must succeed: a read there
      // returns nothing, and a write there leaves a gap.
      int32_t target = static_cast<int32_t>(rng() % (model.size() + 10));
      // All three origins are worked out to land on the same target. With pos 500 and target 200,
      // DOS_SEEK_CUR gets -300; with a size of 300000, DOS_SEEK_END gets -299800. The sizes are
      // cast to signed first because the difference can be negative.
      int32_t offset = whence == DOS_SEEK_SET ? target
                       : whence == DOS_SEEK_CUR ? target - static_cast<int32_t>(pos)
                                                : target - static_cast<int32_t>(model.size());
      ASSERT_EQ(dos_seek(h, offset, whence), target);
      pos = static_cast<size_t>(target);
    } else if (op < 6) {   // read, small, middling or larger than the buffer
      unsigned sizes[] = {0, 1, 17, 4096, 70000, 150000};
      unsigned count = sizes[rng() % 6];
      int n = dos_read(h, buf.data(), count);
      // A position past the end is tested first, since the unsigned subtraction would wrap round
      // to a huge count. At 299990 of 300000, a request for 4096 expects 10 bytes.
      size_t expect = pos >= model.size() ? 0 : std::min<size_t>(count, model.size() - pos);
      ASSERT_EQ(n, static_cast<int>(expect));
      ASSERT_EQ(memcmp(buf.data(), model.data() + pos, expect), 0);
      pos += expect;
    } else if (op < 9) {
      int b = dos_read_byte(h);
      // The byte is compared as 0 to 255, so a stored 0xFF reads as 255 and stays distinct from
      // the -1 at the end of the file.
      ASSERT_EQ(b, pos < model.size() ? static_cast<uint8_t>(model[pos]) : -1);
      if (pos < model.size()) ++pos;
      ASSERT_EQ(dos_eof(h), pos >= model.size() ? 1 : 0);
    } else {
      unsigned count = 1 + static_cast<unsigned>(rng() % (rng() % 2 ? 10 : 80000));
      std::string bytes(count, 0);
      for (char& c : bytes) c = static_cast<char>(rng());
      ASSERT_EQ(dos_write(h, bytes.data(), count), static_cast<int>(count));
      // replace throws when pos is beyond the string's end, so the model grows first. The zeros
      // added also state what the gap after a seek past the end must contain.
      if (model.size() < pos + count) model.resize(pos + count, 0);
      model.replace(pos, count, bytes);
      pos += count;
    }
    ASSERT_EQ(dos_tell(h), static_cast<int32_t>(pos));
  }
  EXPECT_EQ(dos_length(h), static_cast<int32_t>(model.size()));
  EXPECT_EQ(dos_close(h), 0);
  EXPECT_EQ(read_host("DATA.BIN"), model);
  EXPECT_EQ(dos_close(h), -1);
  EXPECT_EQ(dos_last_error(), DOS_EBADF);
}

TEST_F(DosHandles, CreateRules) {
  write_host("OLD.SP", "old contents");
  // The path differs from OLD.SP in case only. The existence check has to ignore case, or a second
  // file would appear beside the first on a case-sensitive host.
  EXPECT_EQ(dos_create_new("C:\\old.sp", FA_ARCH), -1);
  EXPECT_EQ(dos_last_error(), DOS_EEXIST);
  EXPECT_STREQ(dos_error_text(dos_last_error()), "File already exists");
  EXPECT_EQ(read_host("OLD.SP"), "old contents");

  int h = dos_create("c:\\old.sp", FA_ARCH);   // truncates
  ASSERT_GE(h, 0);
  EXPECT_EQ(dos_length(h), 0);
  dos_close(h);

  h = dos_create_new("c:\\new.sp", FA_ARCH);
  ASSERT_GE(h, 0);
  EXPECT_EQ(dos_write(h, "abc", 3), 3);
  EXPECT_EQ(dos_close(h), 0);
  EXPECT_EQ(read_host("NEW.SP"), "abc");   // created under its 8.3 name

  for (const char* bad : {"C:\\TOOLONGNAME.SP", "C:\\A.LONG", "C:\\A*B.SP", "C:\\A B.SP", "C:\\A.B.C"}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(dos_create(bad, FA_ARCH), -1);
    EXPECT_EQ(dos_last_error(), DOS_ENAME);
  }
  EXPECT_EQ(dos_open("C:\\OLD.SP", 7), -1);
  EXPECT_EQ(dos_last_error(), DOS_EINVAL);
}

TEST_F(DosHandles, WholeFileOperations) {
  write_host("a.sp", "a");
  write_host("SUB/b.sp", "b");
  EXPECT_EQ(dos_rename("C:\\A.SP", "C:\\SUB\\MOVED.SP"), 0);   // across folders
  EXPECT_EQ(read_host("SUB/MOVED.SP"), "a");
  // A plain host rename would replace the target, so the service has to refuse this itself. Both
  // files survive, which the steps below rely on.
  EXPECT_EQ(dos_rename("C:\\SUB\\MOVED.SP", "C:\\SUB\\B.SP"), -1);   // the target exists
  EXPECT_EQ(dos_last_error(), DOS_EACCES);
  EXPECT_EQ(dos_rename("C:\\SUB\\MOVED.SP", "D:\\X.SP"), -1);
  EXPECT_EQ(dos_last_error(), DOS_ENOTSAME);
  EXPECT_EQ(dos_rename("C:\\NONE.SP", "C:\\X.SP"), -1);
  EXPECT_EQ(dos_last_error(), DOS_ENOENT);

  EXPECT_EQ(dos_mkdir("C:\\NEWDIR"), 0);
  EXPECT_EQ(dos_mkdir("C:\\newdir"), -1);
  EXPECT_EQ(dos_last_error(), DOS_EACCES);
  EXPECT_EQ(dos_get_attributes("C:\\NEWDIR"), FA_DIREC);
  EXPECT_EQ(dos_delete("C:\\NEWDIR"), -1);   // delete is for files
  EXPECT_EQ(dos_rmdir("C:\\SUB"), -1);       // not empty
  ASSERT_EQ(dos_chdir("C:\\NEWDIR"), 0);
  EXPECT_EQ(dos_rmdir("C:\\NEWDIR"), -1);    // the current directory
  ASSERT_EQ(dos_chdir("\\"), 0);
  EXPECT_EQ(dos_rmdir("C:\\NEWDIR"), 0);
  EXPECT_FALSE(std::filesystem::exists(host("NEWDIR")));
  EXPECT_EQ(dos_delete("C:\\SUB\\B.SP"), 0);
  EXPECT_EQ(dos_delete("C:\\SUB\\B.SP"), -1);
  EXPECT_EQ(dos_last_error(), DOS_ENOENT);
}

TEST_F(DosHandles, FileTimesAreLocalDosWords) {
  // In the DOS layout the time packs hours, minutes and half the seconds as 13 << 11 | 45 << 5 |
  // 15, and the date packs years since 1980, month and day as 14 << 9 | 3 << 5 | 17.
  const uint16_t time = dos_time_word(13, 45, 30), date = dos_date_word(1994, 3, 17);
  int h = dos_create("C:\\T.SP", FA_ARCH);
  ASSERT_GE(h, 0);
  dos_write(h, "pending bytes", 13);   // written at close: must not restamp the file
  ASSERT_EQ(dos_set_ftime(h, time, date), 0);
  uint16_t t = 0, d = 0;
  ASSERT_EQ(dos_get_ftime(h, &t, &d), 0);
  EXPECT_EQ(t, time);
  EXPECT_EQ(d, date);
  ASSERT_EQ(dos_close(h), 0);

  struct stat st;
  ASSERT_EQ(stat(host("T.SP").c_str(), &st), 0);
  struct tm local;
  localtime_r(&st.st_mtime, &local);
  EXPECT_EQ(local.tm_year + 1900, 1994);
  EXPECT_EQ(local.tm_mon + 1, 3);
  EXPECT_EQ(local.tm_mday, 17);
  EXPECT_EQ(local.tm_hour, 13);
  EXPECT_EQ(local.tm_min, 45);
  EXPECT_EQ(local.tm_sec, 30);
  DosFind f;
  ASSERT_EQ(dos_find_first("C:\\T.SP", 0, &f), 0);
  EXPECT_EQ(f.time, time);
  EXPECT_EQ(f.date, date);
  EXPECT_EQ(f.size, 13u);

  // And the other way: a host time stamp read back as words.
  struct tm when {};
  when.tm_year = 2003 - 1900;
  when.tm_mon = 11;
  when.tm_mday = 31;
  when.tm_hour = 23;
  when.tm_min = 59;
  when.tm_sec = 59;   // odd seconds round down to the two-second step
  when.tm_isdst = -1;
  struct timespec times[2] = {{mktime(&when), 0}, {mktime(&when), 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, host("T.SP").c_str(), times, 0), 0);
  ASSERT_EQ(dos_find_first("C:\\T.SP", 0, &f), 0);
  EXPECT_EQ(f.time, dos_time_word(23, 59, 58));
  EXPECT_EQ(f.date, dos_date_word(2003, 12, 31));
}

// A write that cannot reach the disk is reported: by the write that found
// out, or by the close. Run in a child with a file size limit.
TEST_F(DosHandles, FullDiskIsReported) {
  // The size limit applies to the whole process and its hard part is lowered too, so a child takes
  // it on and the tests that follow keep working.
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    // By default this signal kills the process when a write passes the limit. Ignored, it lets the
    // write fail with an error code, which the service must pass on as DOS_ENOSPC.
    signal(SIGXFSZ, SIG_IGN);
    struct rlimit limit = {100000, 100000};
    setrlimit(RLIMIT_FSIZE, &limit);
    int h = dos_create("C:\\BIG.DAT", FA_ARCH);
    if (h < 0) _exit(10);
    char block[1000] = {};
    bool reported = false;
    // 300 blocks of 1000 bytes come to three times the limit of 100000. Buffering may delay the
    // failure past the write that caused it, so the loop stops at the first one reported, and the
    // close is asked only if none was.
    for (int i = 0; i < 300 && !reported; ++i) reported = dos_write(h, block, sizeof block) < 0;
    if (!reported) reported = dos_close(h) < 0;
    // _exit ends the child without running the test's teardown or flushing output buffers copied
    // from the parent. Code 10 means the create failed, 11 that no failure or the wrong error was
    // reported.
    _exit(reported && dos_last_error() == DOS_ENOSPC ? 0 : 11);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

// On real small and read-only media (tmpfs mounts; skipped where this
// process may not mount): a full disk and a write-protected one.
TEST_F(DosHandles, FullAndWriteProtectedMedia) {
  std::string small = root + "/small", ro = root + "/ro";
  std::filesystem::create_directories(small);
  std::filesystem::create_directories(ro);
  // The destructor runs on each way out of the test, including a failed ASSERT, and ahead of
  // TearDown, which deletes the tree that holds the mount points. MNT_DETACH works even while a
  // file there is still open.
  struct Unmount {
    std::vector<std::string> points;
    ~Unmount() {
      for (const std::string& p : points) umount2(p.c_str(), MNT_DETACH);
    }
  } unmount;
  if (mount("tmpfs", small.c_str(), "tmpfs", 0, "size=64k") != 0) GTEST_FAIL() << "cannot mount a tmpfs here (the test runs as root)";
  unmount.points.push_back(small);
  if (mount("tmpfs", ro.c_str(), "tmpfs", MS_RDONLY, "size=64k") != 0) GTEST_FAIL() << "cannot mount a read-only tmpfs here (the test runs as root)";
  unmount.points.push_back(ro);
  dos_set_drive_map(("A=" + ro + ";B=" + small).c_str());
  std::string block(100000, 'x');
  int h = dos_create("B:\\FULL.DAT", FA_ARCH);
  ASSERT_GE(h, 0);
  int wrote = dos_write(h, block.data(), static_cast<unsigned>(block.size()));
  EXPECT_EQ(wrote, -1);
  EXPECT_EQ(dos_last_error(), DOS_ENOSPC);
  EXPECT_STREQ(dos_error_text(DOS_ENOSPC), "No space left on device");
  dos_close(h);
  EXPECT_TRUE(critical_errors.empty());   // a full disk is an ordinary error

  EXPECT_EQ(dos_create("A:\\NEW.DAT", FA_ARCH), -1);
  EXPECT_EQ(dos_mkdir("A:\\NEWDIR"), -1);
  EXPECT_EQ(critical_errors, (std::vector<std::pair<int, int>>{{0, 0}, {0, 0}}));   // write protect, drive A
}

TEST_F(DosHandles, NulOnReadyAndNotReadyDrives) {
  for (const char* path : {"C:\\nul", "C:\\SUB\\NUL", "nul.txt", "D:\\NUL"}) {
    SCOPED_TRACE(path);
    std::filesystem::create_directories(host("SUB"));
    int h = dos_open(path, DOS_READWRITE);
    ASSERT_GE(h, 0);
    char c;
    EXPECT_EQ(dos_read(h, &c, 1), 0);
    EXPECT_EQ(dos_read_byte(h), -1);
    EXPECT_EQ(dos_write(h, "swallowed", 9), 9);
    EXPECT_EQ(dos_close(h), 0);
  }
  EXPECT_FALSE(std::filesystem::exists(host("nul")));
  EXPECT_TRUE(critical_errors.empty());
  // The drive is checked before the device name: F: has no folder, so even NUL fails there. Device
  // 5 counts from A: as 0.
  EXPECT_EQ(dos_open("F:\\nul", DOS_READ), -1);
  EXPECT_EQ(dos_last_error(), DOS_ENOTREADY);
  EXPECT_EQ(critical_errors, (std::vector<std::pair<int, int>>{{2, 5}}));
}

TEST_F(DosHandles, PrinterFileGetsOneJobPerWait) {
  std::string out = root + "/printed.prn";
  printer_choose(("file:" + out).c_str());
  int h = dos_open("PRN", DOS_WRITE);
  ASSERT_GE(h, 0);
  // The literal is split because a hex escape takes in as many hex digits as follow, and E is one.
  EXPECT_EQ(dos_write(h, "\x1b" "E", 2), 2);
  EXPECT_EQ(dos_write(h, "page", 4), 4);
  EXPECT_EQ(dos_close(h), 0);
  auto contents = [&] {
    std::ifstream in(out, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  EXPECT_EQ(contents(), "");   // still one job in the making
  printer_end_job();
  EXPECT_EQ(contents(), "\x1b" "Epage");
  printer_end_job();           // a wait with nothing printed adds nothing
  std::filesystem::create_directories(host("SUB"));
  h = dos_create("C:\\SUB\\prn", FA_ARCH);   // the device, in any folder
  ASSERT_GE(h, 0);
  dos_write(h, "+2", 2);
  dos_close(h);
  printer_end_job();
  EXPECT_EQ(contents(), "\x1b" "Epage+2");
  EXPECT_TRUE(critical_errors.empty());
  printer_choose("none");
  // With "none" chosen the open still works and the failure shows at the write, as a critical
  // error whose device is 0x8000 in place of a drive number.
  h = dos_open("PRN", DOS_WRITE);
  ASSERT_GE(h, 0);
  EXPECT_EQ(dos_write(h, "x", 1), -1);
  EXPECT_EQ(dos_last_error(), DOS_ENOTREADY);
  EXPECT_EQ(critical_errors, (std::vector<std::pair<int, int>>{{2, 0x8000}}));
  dos_close(h);
}

}  // namespace

namespace {

// The injection switch fails exactly the nth write-type call, with the
// disk's error, and counts the calls so a test can fail each in turn.
TEST_F(DosHandles, InjectedFailureHitsTheNthWriteTypeCallOnly) {
  struct Case { int nth; bool create_ok, write_ok, close_ok, rename_ok; };
  // The calls count as create 1, write 2, close 3 and rename 4, and each row has its one false
  // under the call that is to fail. With nth 0 no call fails.
  const Case cases[] = {
      {1, false, true, true, true}, {2, true, false, true, true},
      {3, true, true, false, true}, {4, true, true, true, false}, {0, true, true, true, true}};
  for (const Case& c : cases) {
    // A file left by the row before would break this one, since rename refuses an existing target.
    // The deletes come before the switch is set so that they stay out of its count.
    dos_delete("C:\\NEW.DAT");
    dos_delete("C:\\OLD.DAT");
    dos_fail_nth_write(c.nth, DOS_ENOSPC);
    int h = dos_create("C:\\OLD.DAT", 0);
    EXPECT_EQ(h >= 0, c.create_ok) << c.nth;
    if (h < 0) continue;
    EXPECT_EQ(dos_write(h, "abc", 3) == 3, c.write_ok) << c.nth;
    EXPECT_EQ(dos_close(h) == 0, c.close_ok) << c.nth;
    if (!c.close_ok) {
      EXPECT_EQ(dos_last_error(), DOS_ENOSPC);
    }
    // In the rows where the write or the close failed, the rename must still succeed: the fault is
    // used up by one call.
    EXPECT_EQ(dos_rename("C:\\OLD.DAT", "C:\\NEW.DAT") == 0, c.rename_ok) << c.nth;
    EXPECT_EQ(dos_write_calls(), 4);
  }
  dos_fail_nth_write(0, 0);
}

}  // namespace
