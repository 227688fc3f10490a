// Printing end to end: two NIST spectra printed with F8 as a Chart and a
// Plain file, their pages drawn by pclview and compared with goldens, the
// same bytes through a printer file, help printing with no printer, and a
// job that reaches a CUPS PDF queue. Refresh the goldens with
//   TELVAN_UPDATE_GOLDENS=1 ctest --test-dir build -R golden
#include <pwd.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "tests/e2e/workspace_support.h"

namespace {

using namespace workspace_e2e;
namespace fs = std::filesystem;

// Acetone and toluene, gas-phase spectra as the NIST WebBook gives them;
// the browser lists ACETONE.JDX first.
bool nist_spectra(E2eOptions& options) {
  const std::string dir = shared_data() + "/jcamp/nist-ir/";
  if (!host_file_exists(dir + "acetone.jdx") || !host_file_exists(dir + "toluene.jdx")) return false;
  options.files.push_back({"ACETONE.JDX", read_host_file(dir + "acetone.jdx")});
  options.files.push_back({"TOLUENE.JDX", read_host_file(dir + "toluene.jdx")});
  return true;
}

// Both spectra open, acetone in slot 0 with its peaks picked (F6, then Esc
// leaves the peak tool).
constexpr const char* OPEN_AND_PICK = "key Esc\nkey Down\nkey Enter\nkey Esc\nkey Down\nkey Down\nkey Enter\n"
                                      "key F6\nkey Esc\n";

std::string scratch_folder() {
  char pattern[] = "/tmp/telvan_print_e2e_XXXXXX";
  return mkdtemp(pattern) ? pattern : "";
}

// Runs pclview on a print file; its one page becomes out_dir/png_name.
bool view_page(const E2eResult& r, const std::string& print_file, const std::string& png_name) {
  const std::string prefix = r.out_dir + "/page";
  const std::string command = "'" + std::string(std::getenv("TELVAN_BINARY_DIR")) + "/tools/pclview' '" +
                              print_file + "' '" + prefix + "' > /dev/null";
  if (std::system(command.c_str()) != 0) return false;
  if (fs::exists(prefix + "-2.png")) return false;   // one page only
  fs::rename(prefix + "-1.png", r.out_dir + "/" + png_name);
  return true;
}

TEST(golden, ChartAndPlainPagesOfTwoNistSpectra) {
  E2eOptions options;
  if (!nist_spectra(options)) GTEST_FAIL() << "the shared data folder is not there";
  const std::string scratch = scratch_folder();
  ASSERT_FALSE(scratch.empty());
  const std::string printer = scratch + "/printer.out";
  options.env.push_back("TELVAN_PRINTER=file:" + printer);
  options.script = std::string(OPEN_AND_PICK) +
                   "key F8\n"
                   "key F2\ntype CHART\nkey Enter\n"
                   "key F4\ntype PLAIN\nkey Enter\n"
                   "key F3\nkey F5\n"
                   "key Esc\nkey Ctrl+C\n";
  const E2eResult r = run_telvan(options);
  ASSERT_EQ(r.exit_code, 0) << r.output;
  const std::string chart = read_host_file(r.home + "/CHART.PRN");
  const std::string plain = read_host_file(r.home + "/PLAIN.PRN");
  ASSERT_GT(chart.size(), 200000u);
  ASSERT_GT(plain.size(), 200000u);
  EXPECT_TRUE(read_host_file(printer) == " " + chart + " " + plain)
      << "the printer gets the blank probe and then the same bytes as the files";
  ASSERT_TRUE(view_page(r, r.home + "/CHART.PRN", "print_chart.png"));
  ASSERT_TRUE(view_page(r, r.home + "/PLAIN.PRN", "print_plain.png"));
  expect_golden(r, "print_chart.png");
  expect_golden(r, "print_plain.png");
  fs::remove_all(scratch);
}

// The help viewer's F8 with a printer that cannot print: the message stays
// until one key, then the viewer and its key bar are back.
TEST(PrintE2e, HelpPrintWithoutAPrinterCostsOneKeyPress) {
  struct Case { const char* what; const char* env; };
  for (const Case& c : {Case{"no printer set up", "CUPS_SERVER=/nonexistent/cups.sock"},
                        Case{"a printer that is not ready", "TELVAN_PRINTER=none"}}) {
    SCOPED_TRACE(c.what);
    E2eOptions options;
    options.env.push_back(c.env);
    options.env.push_back("CUPS_SERVER=/nonexistent/cups.sock");
    options.script = "key Esc\nkey F1\npng before.png\nkey F8\npng refused.png\nkey x\npng after.png\nkey Esc\n";
    const E2eResult r = run_telvan(options);
    ASSERT_EQ(r.exit_code, 0) << r.output;
    const Screen before = load_screen(r, "before.png");
    const Screen refused = load_screen(r, "refused.png");
    const Screen after = load_screen(r, "after.png");
    ASSERT_FALSE(before.px.empty());
    ASSERT_FALSE(refused.px.empty());
    ASSERT_FALSE(after.px.empty());
    EXPECT_FALSE(refused.same_rows(before, 440, 479)) << "the refusal is on the status line";
    EXPECT_TRUE(after.same_rows(before, 0, 479)) << "one key brings the viewer back";
  }
}

// The cups-pdf output folder of the user the job runs as.
std::string pdf_folder() {
  const passwd* user = getpwuid(getuid());
  return user ? std::string(user->pw_dir) + "/PDF" : "";
}

std::vector<fs::path> pdfs_in(const std::string& folder) {
  std::vector<fs::path> found;
  std::error_code ignored;
  for (const auto& e : fs::directory_iterator(folder, ignored))
    if (e.path().extension() == ".pdf") found.push_back(e.path());
  return found;
}

TEST(PrintE2e, APlainPageReachesTheCupsPdfQueue) {
  const std::string setup = source_dir() + "/scripts/cups_pdf_queue.sh";
  if (std::system(("bash '" + setup + "' > /dev/null").c_str()) != 0)
    GTEST_FAIL() << "the CUPS daemon cannot run here (" << setup << " failed)";
  E2eOptions options;
  if (!nist_spectra(options)) GTEST_FAIL() << "the shared data folder is not there";
  const std::string folder = pdf_folder();
  const auto before = pdfs_in(folder);
  options.env.push_back("TELVAN_PRINTER=lp:TELVAN_PDF");
  options.script = "key Esc\nkey Down\nkey Enter\nkey F8\nkey F5\npng sent.png\nkey Esc\nkey Ctrl+C\n";
  const E2eResult r = run_telvan(options);
  ASSERT_EQ(r.exit_code, 0) << r.output;
  // cups-pdf writes the PDF a moment after lp has handed over the job.
  fs::path arrived;
  for (int tries = 0; tries < 300 && arrived.empty(); ++tries) {
    for (const fs::path& p : pdfs_in(folder))
      if (std::find(before.begin(), before.end(), p) == before.end()) arrived = p;
    if (arrived.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  ASSERT_FALSE(arrived.empty()) << "no new PDF in " << folder;
  for (int tries = 0; tries < 50 && read_host_file(arrived.string()).find("%%EOF") == std::string::npos; ++tries)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(read_host_file(arrived.string()).substr(0, 5), "%PDF-");
  fs::remove(arrived);
}

}  // namespace
