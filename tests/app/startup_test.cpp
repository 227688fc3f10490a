#include <cstring>
#include <string>

#include "tests/app/test_drive.h"
#include "title_checksum.h"

using Startup = TestDrive;

TEST_F(Startup, ReadConfigurationTakesTheThreeWordsAndIgnoresTheRest) {
  write("TELVAN.CNF", std::string("\xA0\x0F\x90\x01\x0A\x00\x55\x66\x77", 9));
  EXPECT_EQ(read_configuration(), 0);
  EXPECT_FLOAT_EQ(ws.range_high, 4000.0f);
  EXPECT_FLOAT_EQ(ws.range_low, 400.0f);
  EXPECT_EQ(ws.peak_tolerance, 10);
}

TEST_F(Startup, ShortConfigurationKeepsTheValuesItCannotSupply) {
  ws.range_high = 4400.0f, ws.range_low = 200.0f, ws.peak_tolerance = 25;
  write("TELVAN.CNF", std::string("\xA0\x0F\x90", 3));   // not even both limits
  EXPECT_EQ(read_configuration(), 0);
  EXPECT_FLOAT_EQ(ws.range_high, 4400.0f);
  EXPECT_FLOAT_EQ(ws.range_low, 200.0f);
  write("TELVAN.CNF", std::string("\xA0\x0F\x90\x01\x0A", 5));   // no tolerance word
  EXPECT_EQ(read_configuration(), 0);
  EXPECT_FLOAT_EQ(ws.range_high, 4000.0f);
  EXPECT_FLOAT_EQ(ws.range_low, 400.0f);
  EXPECT_EQ(ws.peak_tolerance, 25);
}

TEST_F(Startup, MissingConfigurationIsCreatedEmptyAndReported) {
  EXPECT_EQ(read_configuration(), -1);
  EXPECT_TRUE(exists("TELVAN.CNF"));
  EXPECT_EQ(read("TELVAN.CNF"), "");
  EXPECT_EQ(read_configuration(), 0);   // now it exists
}

TEST_F(Startup, RootHomeIsTheDriveAloneAndTheFileIsFoundInTheRoot) {
  ASSERT_EQ(dos_mkdir("C:\\SUB"), 0);
  ASSERT_EQ(dos_chdir("C:\\SUB"), 0);
  write("TELVAN.CNF", std::string("\xA0\x0F\x90\x01\x0A\x00", 6));
  copy_string("C:", ws.home_dir);
  EXPECT_EQ(read_configuration(), 0);
  EXPECT_EQ(ws.peak_tolerance, 10);
  EXPECT_FALSE(exists("SUB/TELVAN.CNF"));
}

TEST_F(Startup, TitleChecksumReadsInTextMode) {
  struct Case {
    std::string bytes;
    uint32_t sum;
  } cases[] = {
      {"AB", 'A' + 'B'},
      {"A\r\nB", 'A' + '\n' + 'B'},           // carriage returns are dropped
      {"A\x1A" "B", 'A'},                    // Ctrl-Z ends the file
      {"A\r\x1A" "B", 'A' + 0x1A + 'B'},     // ... except right after a carriage return
      {"A\r\rB", 'A' + '\r' + 'B'},          // the byte after a CR is taken as it is
      {std::string("\xFF\xFF", 2), 510},     // bytes are unsigned
      {"", 0},
  };
  for (const auto& c : cases) {
    write("T.HLP", c.bytes);
    EXPECT_EQ(title_checksum("C:\\T.HLP"), c.sum) << c.bytes;
  }
  EXPECT_EQ(title_checksum("C:\\MISSING.HLP"), 0u);
}

TEST_F(Startup, ShippedTitleScreenMatchesTheBuiltInChecksum) {
  const char* source = std::getenv("TELVAN_SOURCE_DIR");
  if (!source) GTEST_FAIL() << "TELVAN_SOURCE_DIR is not set";
  std::ifstream in(std::string(source) + "/data/title.hlp", std::ios::binary);
  const std::string title(std::istreambuf_iterator<char>(in), {});
  ASSERT_EQ(static_cast<int32_t>(title.size()), TITLE_LENGTH);
  write("title.hlp", title);
  EXPECT_EQ(title_checksum("C:\\title.hlp"), TITLE_CHECKSUM);
}

TEST_F(Startup, CriticalErrorMessagesWithAndWithoutDriveLetter) {
  EXPECT_STREQ(CRITICAL_ERROR_TEXTS[0], "Write protect");
  EXPECT_STREQ(CRITICAL_ERROR_TEXTS[2], "Drive not ready");
  EXPECT_STREQ(CRITICAL_ERROR_TEXTS[9], "Printer out of paper");
  EXPECT_STREQ(CRITICAL_ERROR_TEXTS[15], "Invalid disk change");
  // The handler shows its message on the status line and waits for one key;
  // the key it reads is the one of the script.
  script_load_text("key Space\nkey Space\nkey Enter\n");
  critical_error_handler(2, 0x0003);
  const uint8_t* fb = framebuffer();
  EXPECT_EQ(fb[(layout.bar_top + 5) * 640 + 320], LIGHTRED);   // status-line fill
  critical_error_handler(9, 0x8000);
  EXPECT_EQ(fb[(layout.bar_top + 5) * 640 + 320], LIGHTRED);
  // The key was consumed by the handler, not left for the program.
  EXPECT_EQ(wait_key(false, BAR_EMPTY), KEY_ENTER);
}
