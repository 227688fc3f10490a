// Whole-screen goldens of the workspace as a user sees it: two spectra
// overlaid, the active one alone, a zoomed range with its overview, the
// cursor readout, and a sum, one test a screen. Refresh with
//   TELVAN_UPDATE_GOLDENS=1 ctest --test-dir build -L golden
// (the refreshed tests fail, so that an update is always a decision), then
// look at every changed PNG before committing it.
#include "tests/e2e/workspace_support.h"

namespace {

using namespace workspace_e2e;

struct GoldenScreen {
  const char* name;      // the golden's file name
  const char* keys;      // what the user does after opening the two spectra
};

const GoldenScreen SCREENS[] = {
    {"workspace_two_spectra.png", ""},
    {"workspace_active_only.png", "key F3\n"},
    {"workspace_zoomed.png", "key F10\ndrag 150 150 450 150\n"},
    {"workspace_cursor.png", "key F10\ndrag 150 150 450 150\nkey F5\nkey Left\nkey Left\nkey Left\n"},
    // The cursor ends and the range returns before the sum.
    {"workspace_sum.png", "key F10\ndrag 150 150 450 150\nkey F5\nkey Left\nkey Left\nkey Left\n"
                          "key Esc\nkey Esc\nkey +\n"},
};

void PrintTo(const GoldenScreen& screen, std::ostream* out) { *out << screen.name; }

class Golden : public ::testing::TestWithParam<GoldenScreen> {};

TEST_P(Golden, ScreenIsThePictureLookedAt) {
  E2eOptions options;
  if (!two_spectra(options)) GTEST_FAIL() << "the shared data folder is not there";
  const GoldenScreen& screen = GetParam();
  options.script = std::string("key Esc\n") + OPEN_FIRST + OPEN_SECOND + screen.keys + "png " +
                   screen.name + "\nkey Ctrl+C\n";
  const E2eResult r = run_telvan(options);
  ASSERT_EQ(r.exit_code, 0) << r.output;
  expect_golden(r, screen.name);
}

// workspace_two_spectra.png -> WorkspaceTwoSpectra
std::string screen_name(const ::testing::TestParamInfo<GoldenScreen>& info) {
  std::string name;
  bool upper = true;
  for (const char* c = info.param.name; *c && *c != '.'; ++c) {
    if (*c == '_') {
      upper = true;
      continue;
    }
    name += upper ? static_cast<char>(*c - 'a' + 'A') : *c;
    upper = false;
  }
  return name;
}

INSTANTIATE_TEST_SUITE_P(Workspace, Golden, ::testing::ValuesIn(SCREENS), screen_name);

}  // namespace
