// F1 inside the workspace's tools (the vertical cursor, the peak cursor,
// the margin dialog of a search) shows the tool's own help over the plot,
// not the workspace's, and closing it leaves the tool where it was: the
// same keys afterwards give the same screen as without the help.
#include <utility>

#include "tests/e2e/workspace_support.h"

namespace {

using namespace workspace_e2e;

struct ToolCase {
  const char* name;
  const char* start;   // keys from the workspace with two spectra into the tool
  const char* keys;    // keys inside the tool
  const char* help;    // which help it shows (the same name, the same help)
  const char* heading; // that help's first line
};

// The help window: a yellow box from (112, 22) to (527, 377), its first
// line in red at (120, 30).
::testing::AssertionResult help_shown(const Screen& s, const char* heading) {
  for (auto [x, y] : {std::pair{112, 22}, {527, 22}, {112, 377}, {527, 377}})
    if (s.at(x, y) != 14) return ::testing::AssertionFailure() << "no help window at (" << x << ", " << y << ")";
  return shows_text(s, 120, 30, heading, 4, 14);
}

TEST(ToolHelp, FOneShowsTheToolsOwnHelpAndLeavesTheToolAsItWas) {
  const ToolCase cases[] = {
      {"vertical cursor", "key F5\n", "key Right\nkey Right\nkey Left\n", "cursor", "THE VERTICAL CURSOR"},
      {"peak cursor", "key F6\n", "key Right\nkey Right\n", "peaks", "THE PEAK CURSOR"},
      {"all peaks", "key Shift+F6\n", "key End\nkey Left\n", "peaks", "THE PEAK CURSOR"},
      // F7, then Enter on the menu's first item (files of the directory).
      {"margin dialog", "key F7\nkey Enter\n", "key Right\nkey Right\nkey Right\n", "margin",
       "PEAK MARGINS FOR THE SEARCH"},
  };
  E2eOptions base;
  if (!two_spectra(base)) GTEST_FAIL() << "the shared data folder is not there";
  const std::string open_both = std::string("key Esc\n") + OPEN_FIRST + OPEN_SECOND;

  E2eOptions general = base;
  general.script = open_both + "key F1\npng help.png\nkey Esc\nkey Ctrl+C\n";
  const E2eResult g = run_telvan(general);
  ASSERT_EQ(g.exit_code, 0) << g.output;
  const Screen workspace_help = load_screen(g, "help.png");
  ASSERT_TRUE(help_shown(workspace_help, "THE WORKSPACE")) << "the workspace help as the tools' is shown";

  std::vector<std::pair<const ToolCase*, Screen>> helps;
  for (const ToolCase& c : cases) {
    SCOPED_TRACE(c.name);
    E2eOptions options = base;
    options.script = open_both + c.start + c.keys + "png without.png\nkey Ctrl+C\n";
    const E2eResult without = run_telvan(options);
    ASSERT_EQ(without.exit_code, 0) << without.output;
    options.script = open_both + c.start + "key F1\npng help.png\nkey Esc\n" + c.keys + "png with.png\nkey Ctrl+C\n";
    const E2eResult with = run_telvan(options);
    ASSERT_EQ(with.exit_code, 0) << with.output;

    const Screen help = load_screen(with, "help.png");
    ASSERT_EQ(help.width, 640);
    EXPECT_TRUE(help_shown(help, c.heading));
    EXPECT_FALSE(help.same_rows(workspace_help, 20, 380)) << "the workspace's help instead of the tool's";
    const Screen a = load_screen(without, "without.png");
    const Screen b = load_screen(with, "with.png");
    ASSERT_EQ(a.px.size(), b.px.size());
    EXPECT_TRUE(a.same_rows(b, 0, a.height - 1)) << "the tool is not where it was after its help";
    helps.emplace_back(&c, help);
  }
  for (size_t i = 0; i < helps.size(); ++i)
    for (size_t j = i + 1; j < helps.size(); ++j)
      if (std::string(helps[i].first->help) != helps[j].first->help) {
        EXPECT_FALSE(helps[i].second.same_rows(helps[j].second, 30, 370))
            << helps[i].first->name << " and " << helps[j].first->name << " show the same help";
      }
}

}  // namespace
