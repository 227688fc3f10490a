// The tools that write a user's file — the configuration editor and the
// library builder — with a write failure at each of their writes in turn:
// a failure is said, with its cause, and leaves the file as it was; a
// success has written all of it; no work file stays behind a failure.
#include <set>

#include "tests/faults/tools_support.h"

namespace {

namespace fs = std::filesystem;

std::string words(int a, int b, int c) {
  const int v[3] = {a, b, c};
  std::string bytes;
  for (int x : v) {
    bytes += static_cast<char>(x & 0xFF);
    bytes += static_cast<char>((x >> 8) & 0xFF);
  }
  return bytes;
}

std::set<std::string> files_in(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
  return names;
}

struct ToolCase {
  const char* what;
  std::string tool;
  std::string arguments;
  std::string environment;
  std::string input;
  std::string target;                               // the user's file
  std::function<void(const fs::path&)> prepare;     // fresh files in the folder
};

// The sweep: one clean run to learn the result and the number of writes,
// then the nth write failing (disk full, then I/O error) for every n.
void sweep(const ToolCase& c) {
  SCOPED_TRACE(c.what);
  ScratchFolder scratch;
  const fs::path& folder = scratch.path();
  c.prepare(folder);
  const std::string original = slurp(folder / c.target);
  const std::set<std::string> names_before = files_in(folder);
  const ToolRun clean = run_tool(c.tool, c.arguments, folder, "", c.environment, c.input);
  ASSERT_EQ(clean.exit_code, 0) << clean.output;
  ASSERT_GT(clean.write_calls, 0);
  const std::string done = slurp(folder / c.target);
  ASSERT_NE(done, original);

  for (int nth = 1; nth <= clean.write_calls; ++nth) {
    for (const char* kind : {"", ":EIO"}) {
      SCOPED_TRACE("write " + std::to_string(nth) + kind);
      fs::remove_all(folder);
      fs::create_directories(folder);
      c.prepare(folder);
      const ToolRun run = run_tool(c.tool, c.arguments, folder, std::to_string(nth) + kind, c.environment, c.input);
      const std::string now = slurp(folder / c.target);
      if (run.exit_code == 0) {
        EXPECT_EQ(now, done) << "a success that did not write it all: " << run.output;
      } else {
        EXPECT_EQ(now, original) << run.output;
        const char* cause = *kind ? "Read fault" : "No space left on device";
        EXPECT_NE(run.output.find(cause), std::string::npos) << "the cause is not said: " << run.output;
        EXPECT_EQ(files_in(folder), names_before) << "a work file stays behind the failure";
      }
    }
  }
}

TEST(ToolWriteFailures, ConfigurationEditor) {
  sweep({"tvsetup", "tvsetup", "'C:\\TELVAN.CNF'", "TELVAN_DRIVES=C=.", "3900\n500\n30\n", "TELVAN.CNF",
         [](const fs::path& folder) { spit(folder / "TELVAN.CNF", words(4000, 400, 25)); }});
}

TEST(ToolWriteFailures, LibraryBuilderReplacingAndAppending) {
  auto with_library = [](const fs::path& folder) {
    spit(folder / "A.DX", small_dx_text("FIRST SPECTRUM"));
    spit(folder / "B.DX", small_dx_text("SECOND SPECTRUM"));
    const ToolRun made = run_tool("dlbbuild", "LIB.DLB A.DX", folder);
    ASSERT_EQ(made.exit_code, 0) << made.output;
  };
  sweep({"replace", "dlbbuild", "LIB.DLB A.DX B.DX --name SECOND", "", "", "LIB.DLB", with_library});
  sweep({"append", "dlbbuild", "--append LIB.DLB B.DX", "", "", "LIB.DLB", with_library});
}

}  // namespace

namespace {

// The browser's conversion runs these converters; each writes over a file
// of the user's that the destination prompt agreed to replace.
TEST(ToolWriteFailures, ConvertersWritingOverAFile) {
  auto files = [](const fs::path& folder) {
    spit(folder / "A.DX", small_dx_text("A SPECTRUM"));
    spit(folder / "OLD.SP", "the user's old SP file");
    spit(folder / "OLD.DX", "the user's old DX file");
    const ToolRun made = run_tool("tvj2s", "'C:\\A.DX' 'C:\\B.SP'", folder, "", "TELVAN_DRIVES=C=.");
    ASSERT_EQ(made.exit_code, 0) << made.output;
  };
  sweep({"JCAMP-DX to PE SP", "tvj2s", "'C:\\A.DX' 'C:\\OLD.SP'", "TELVAN_DRIVES=C=.", "", "OLD.SP", files});
  sweep({"PE SP to JCAMP-DX", "tvs2j", "'C:\\B.SP' 'C:\\OLD.DX'", "TELVAN_DRIVES=C=.", "", "OLD.DX", files});
}

}  // namespace
