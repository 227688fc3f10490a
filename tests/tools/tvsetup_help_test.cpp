// The configuration editor explains itself: an answer of "?" (what F1
// types on TELVAN's text screen) shows its help and asks the same question
// again, and the configuration is written as if it had not been asked.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

std::string run_tvsetup(const std::string& folder, const std::string& input) {
  const std::string in = folder + "/answers.txt";
  std::ofstream(in) << input;
  const std::string command = "cd '" + folder + "' && TELVAN_DRIVES='C=" + folder + "' '" TELVAN_TEST_BINARY_DIR
                              "/tools/tvsetup' 'C:\\TELVAN.CNF' < answers.txt 2>&1";
  std::string out;
  if (std::FILE* p = popen(command.c_str(), "r")) {
    char buf[4096];
    for (size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
    pclose(p);
  }
  return out;
}

TEST(TvsetupHelp, AQuestionMarkShowsTheHelpAndAsksAgain) {
  const fs::path folder = fs::path(testing::TempDir()) / "tvsetup_help";
  fs::remove_all(folder);
  fs::create_directories(folder);
  const std::string out = run_tvsetup(folder.string(), "?\n4000\n?\n300\n? \n30\n");
  for (const char* text : {"F1 (or ?) for help", "THE CONFIGURATION EDITOR", "Displayed range:", "Peak tolerance:",
                           "(1 to 1000)", "Saved: displayed range 4000 to 300 cm-1, peak tolerance 30 cm-1."})
    EXPECT_NE(out.find(text), std::string::npos) << text << " in\n" << out;
  // Each question is asked again after the help: three helps, six prompts.
  size_t helps = 0, prompts = 0;
  for (size_t at = 0; (at = out.find("THE CONFIGURATION EDITOR", at)) != std::string::npos; ++at) ++helps;
  for (size_t at = 0; (at = out.find(" cm-1 [", at)) != std::string::npos; ++at) ++prompts;
  EXPECT_EQ(helps, 3u);
  EXPECT_EQ(prompts, 6u);
  std::ifstream cnf(folder / "TELVAN.CNF", std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(cnf)), std::istreambuf_iterator<char>());
  EXPECT_EQ(bytes, std::string("\xA0\x0F\x2C\x01\x1E\x00", 6));
  fs::remove_all(folder);
}

}  // namespace
