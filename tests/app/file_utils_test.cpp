#include <cstring>
#include <string>

#include "tests/app/test_drive.h"

using FileUtils = TestDrive;

TEST_F(FileUtils, ReadTextLineKeepsPrintableBytesAndStopsAtLineFeedOrMax) {
  write("T.TXT", std::string("AB\tC\r\n") + "\n" + "ABCD\n" + "\x01\x02\n");
  const int h = dos_open("C:\\T.TXT", DOS_READ);
  ASSERT_GE(h, 0);
  char buffer[100];
  EXPECT_EQ(read_text_line(h, buffer, 80), 3);
  EXPECT_STREQ(buffer, "ABC");
  EXPECT_EQ(read_text_line(h, buffer, 80), -1);   // a lone line feed
  EXPECT_STREQ(buffer, "");
  EXPECT_EQ(read_text_line(h, buffer, 2), 2);
  EXPECT_STREQ(buffer, "AB");
  EXPECT_EQ(read_text_line(h, buffer, 2), 2);
  EXPECT_STREQ(buffer, "CD");
  EXPECT_EQ(read_text_line(h, buffer, 80), -1);   // the rest of the ABCD line: its line feed
  EXPECT_EQ(read_text_line(h, buffer, 80), -1);   // control characters only
  EXPECT_EQ(read_text_line(h, buffer, 80), -1);   // end of file
  dos_close(h);
}

// Lines of every length, control bytes among them, over several of the
// handle's 64 KiB buffers: each line, and the file position after it, as
// the rules give them byte by byte (kept up to max, a line cut at max
// goes on in the next call).
TEST_F(FileUtils, ReadTextLineAcrossTheHandleBufferEndsLikeByteByByte) {
  std::string bytes;
  for (int i = 0; bytes.size() < 200000; ++i) {
    const int length = (i * 7919) % 300;
    for (int k = 0; k < length; ++k) bytes += static_cast<char>(k % 37 == 5 ? '\r' : k % 53 == 7 ? 1 : 'A' + (i + k) % 26);
    bytes += '\n';
  }
  bytes += "NO LINE FEED AT THE END";
  write("L.TXT", bytes);
  const int h = dos_open("C:\\L.TXT", DOS_READ);
  ASSERT_GE(h, 0);
  size_t at = 0;
  for (int call = 0; at < bytes.size() || call == 0; ++call) {
    std::string expected;
    while (at < bytes.size() && static_cast<int>(expected.size()) < 80) {
      const unsigned char c = static_cast<unsigned char>(bytes[at++]);
      if (c == '\n') break;
      if (c >= 0x20 && c <= 0x7E) expected += static_cast<char>(c);
    }
    char buffer[100];
    const int kept = read_text_line(h, buffer, 80);
    ASSERT_EQ(kept, expected.empty() ? -1 : static_cast<int>(expected.size())) << "call " << call;
    ASSERT_EQ(std::string(buffer), expected) << "call " << call;
    ASSERT_EQ(dos_tell(h), static_cast<int32_t>(at)) << "call " << call;
  }
  char rest[100];
  EXPECT_EQ(read_text_line(h, rest, 80), -1);   // the end of the file
  size_t after_400 = 0;
  for (int n = 0; n < 400; ++n) after_400 = bytes.find('\n', after_400) + 1;
  EXPECT_EQ(offset_after_lines(h, 400), static_cast<int32_t>(after_400));
  dos_close(h);
}

TEST_F(FileUtils, ReadNumberLineAndOffsetAfterLines) {
  write("N.TXT", "4000.5 cm\nxyz\n\n12\n");
  const int h = dos_open("C:\\N.TXT", DOS_READ);
  ASSERT_GE(h, 0);
  char buffer[100];
  double value = -1;
  read_number_line(h, value, buffer);
  EXPECT_DOUBLE_EQ(value, 4000.5);
  read_number_line(h, value, buffer);
  EXPECT_DOUBLE_EQ(value, 0.0);
  EXPECT_EQ(offset_after_lines(h, 2), 14);
  EXPECT_EQ(offset_after_lines(h, 0), 0);
  EXPECT_EQ(offset_after_lines(h, 99), 18);   // stops at the end
  dos_close(h);
}

TEST_F(FileUtils, MemoryBudgetLeavesTheReserve) {
  struct Case {
    unsigned free_bytes;
    int32_t wanted, size;
    int expected;
  } cases[] = {
      {10000, 100000, 4, 2250}, {5000, 100000, 1024, 3}, {10000, 10, 4, 9},
      {1500, 100000, 1000, -1},  // less than twice the element size free
      {1500, 100000, 600, -1},   // one element would leave less than the reserve
      {3000, 100000, 1000, 2},
  };
  for (const auto& c : cases) {
    heap_set_free_bytes(c.free_bytes);
    EXPECT_EQ(memory_budget(c.wanted, c.size), c.expected) << c.free_bytes << " " << c.size;
  }
}

TEST_F(FileUtils, CopyFileKeepsBytesDateAndTimeEvenInPieces) {
  std::string big(70000, 0);
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 7 + i / 251);
  write("BIG.SP", big);
  write("EMPTY.SP", "");
  for (const char* name : {"C:\\BIG.SP", "C:\\EMPTY.SP"}) {
    const int h = dos_open(name, DOS_READWRITE);
    ASSERT_GE(h, 0);
    ASSERT_EQ(dos_set_ftime(h, dos_time_word(13, 45, 30), dos_date_word(1994, 3, 17)), 0);
    dos_close(h);
  }
  heap_set_free_bytes(5000);   // far smaller than the file: copied in 1024-byte multiples
  EXPECT_EQ(copy_file("C:\\BIG.SP", "C:\\COPY.SP"), 0);
  EXPECT_EQ(read("COPY.SP"), big);
  EXPECT_EQ(copy_file("C:\\EMPTY.SP", "C:\\E2.SP"), 0);
  EXPECT_TRUE(exists("E2.SP"));
  EXPECT_EQ(read("E2.SP"), "");
  for (const char* name : {"C:\\COPY.SP", "C:\\E2.SP"}) {
    const int h = dos_open(name, DOS_READ);
    uint16_t time = 0, date = 0;
    dos_get_ftime(h, &time, &date);
    dos_close(h);
    EXPECT_EQ(time, dos_time_word(13, 45, 30)) << name;
    EXPECT_EQ(date, dos_date_word(1994, 3, 17)) << name;
  }
  EXPECT_EQ(heap_free_bytes(), 5000u);   // the buffer was given back
}

TEST_F(FileUtils, CopyFileRefusesWithoutDestroyingAnything) {
  write("A.SP", "precious");
  write("B.SP", "old destination");
  // Onto itself, however spelt.
  EXPECT_EQ(copy_file("C:\\A.SP", "C:\\A.SP"), -1);
  EXPECT_EQ(copy_file("C:\\A.SP", "c:\\.\\a.sp"), -1);
  EXPECT_EQ(move_file("C:\\A.SP", "C:\\a.SP"), -1);
  EXPECT_EQ(read("A.SP"), "precious");
  // A source that cannot be opened costs no existing destination.
  EXPECT_EQ(copy_file("C:\\MISSING.SP", "C:\\B.SP"), -1);
  EXPECT_EQ(read("B.SP"), "old destination");
  // No buffer at all: refused, the partial destination removed.
  const std::string big(5000, 'b');
  write("BIG.SP", big);
  heap_set_free_bytes(1500);
  EXPECT_EQ(copy_file("C:\\BIG.SP", "C:\\NEW.SP"), -1);
  EXPECT_FALSE(exists("NEW.SP"));
  EXPECT_EQ(read("BIG.SP"), big);
}

TEST_F(FileUtils, MoveFileDeletesTheSourceOnlyAfterACompleteCopy) {
  write("A.SP", "data");
  EXPECT_EQ(move_file("C:\\A.SP", "C:\\B.SP"), 0);
  EXPECT_FALSE(exists("A.SP"));
  EXPECT_EQ(read("B.SP"), "data");
  // Across drives the move is a copy: with no memory for its buffer it
  // fails, and the source stays.
  std::filesystem::create_directories(host("other"));
  dos_set_drive_map(("C=" + folder + ";D=" + host("other")).c_str());
  write("B.SP", std::string(5000, 'd'));
  heap_set_free_bytes(1500);
  EXPECT_EQ(move_file("C:\\B.SP", "D:\\C.SP"), -1);
  EXPECT_EQ(read("B.SP"), std::string(5000, 'd'));
  EXPECT_FALSE(exists("other/C.SP"));
  heap_set_free_bytes(60000);
  EXPECT_EQ(move_file("C:\\B.SP", "D:\\C.SP"), 0);
  EXPECT_FALSE(exists("B.SP"));
  EXPECT_EQ(read("other/C.SP"), std::string(5000, 'd'));
}

TEST_F(FileUtils, ReplacingAFileNeverLosesIt) {
  // Every write-type call of a copy over an existing file, and of a move
  // over one, fails in turn: the destination then holds its old bytes, the
  // source its own, and no work file is left in the folder.
  const std::string old_bytes = "old destination";
  const std::string new_bytes(3000, 'n');
  struct Case {
    const char* what;
    int (*run)(const char*, const char*);
  } cases[] = {{"copy", copy_file}, {"move", move_file}};
  for (const Case& c : cases) {
    for (int nth = 1;; ++nth) {
      SCOPED_TRACE(std::string(c.what) + " failing at write " + std::to_string(nth));
      write("S.SP", new_bytes);
      write("D.SP", old_bytes);
      dos_fail_nth_write(nth, DOS_ENOSPC);
      const int result = c.run("C:\\S.SP", "C:\\D.SP");
      const int calls = dos_write_calls();
      dos_fail_nth_write(0, 0);
      if (result == 0) {
        EXPECT_EQ(read("D.SP"), new_bytes);
        EXPECT_LT(calls, nth) << "the failure was not reached, yet the command succeeded";
        break;
      }
      EXPECT_EQ(read("D.SP"), old_bytes);
      EXPECT_EQ(read("S.SP"), new_bytes);
      EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 2);
      ASSERT_LT(nth, 50);
    }
  }
}

TEST_F(FileUtils, CopyFileRangeAppendsTheRange) {
  write("S.TXT", "0123456789");
  write("D.TXT", "ab");
  const int s = dos_open("C:\\S.TXT", DOS_READ);
  const int d = dos_open("C:\\D.TXT", DOS_READWRITE);
  ASSERT_GE(s, 0);
  ASSERT_GE(d, 0);
  EXPECT_EQ(copy_file_range(s, d, 2, 6), 4);
  EXPECT_EQ(copy_file_range(s, d, 8, 100), 2);   // stops at the end of the source
  EXPECT_EQ(copy_file_range(s, d, 5, 5), 0);     // nothing to write
  dos_close(s);
  dos_close(d);
  EXPECT_EQ(read("D.TXT"), "ab234589");
}

TEST_F(FileUtils, DeleteEntryAsksFirst) {
  write("X.SP", "x");
  ASSERT_EQ(dos_mkdir("C:\\SUB"), 0);
  DosFind entry = {};
  entry.attributes = FA_ARCH;
  std::strcpy(entry.name, "X.SP");
  script_load_text("key Esc\nkey N\ntype y\nkey Enter\nkey Enter\n");
  EXPECT_EQ(delete_entry(entry), 1);   // Esc keeps it
  EXPECT_EQ(delete_entry(entry), 1);   // N keeps it
  EXPECT_TRUE(exists("X.SP"));
  EXPECT_EQ(delete_entry(entry), 0);   // y deletes
  EXPECT_FALSE(exists("X.SP"));
  EXPECT_EQ(entry.name[0], 0);
  DosFind directory = {};
  directory.attributes = FA_DIREC;
  std::strcpy(directory.name, "SUB");
  EXPECT_EQ(delete_entry(directory), 0);   // Enter removes the directory
  EXPECT_FALSE(exists("SUB"));
  DosFind missing = {};
  missing.attributes = FA_ARCH;
  std::strcpy(missing.name, "GONE.SP");
  EXPECT_EQ(delete_entry(missing), -1);
}
