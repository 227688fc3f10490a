// Whole-screen goldens of the workspace as a user sees it: two spectra
// overlaid, the active one alone, a zoomed range with its overview, the
// cursor readout, and a sum. Refresh with
//   TELVAN_UPDATE_GOLDENS=1 ctest --test-dir build -R golden
#include "tests/e2e/workspace_support.h"

namespace {

using namespace workspace_e2e;

TEST(golden, WorkspaceScreens) {
  E2eOptions options;
  if (!two_spectra(options)) GTEST_FAIL() << "the shared data folder is not there";
  options.script = std::string("key Esc\n") + OPEN_FIRST + OPEN_SECOND +
                   "png workspace_two_spectra.png\n"
                   "key F3\n"
                   "png workspace_active_only.png\n"
                   "key F10\n"
                   "drag 150 150 450 150\n"
                   "png workspace_zoomed.png\n"
                   "key F5\nkey Left\nkey Left\nkey Left\n"
                   "png workspace_cursor.png\n"
                   "key Esc\nkey Esc\n"  // the cursor ends; the range returns
                   "key +\n"
                   "png workspace_sum.png\n"
                   "key Ctrl+C\n";
  const E2eResult r = run_telvan(options);
  ASSERT_EQ(r.exit_code, 0) << r.output;
  for (const char* name : {"workspace_two_spectra.png", "workspace_active_only.png", "workspace_zoomed.png",
                           "workspace_cursor.png", "workspace_sum.png"}) {
    SCOPED_TRACE(name);
    expect_golden(r, name);
  }
}

}  // namespace
