// The workspace end to end: two real JCAMP-DX files under DOS names in the
// test home, opened through the file browser, and whole-screen goldens.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/e2e/e2e_support.h"

namespace workspace_e2e {

// The project's folders from the environment CTest sets, or else as seen
// from the build folder the tests run in.
inline std::string source_dir() {
  const char* dir = std::getenv("TELVAN_SOURCE_DIR");
  return dir ? dir : (std::filesystem::current_path() / "..").string();
}

inline std::string shared_data() {
  const char* dir = std::getenv("TELVAN_SHARED_DATA");
  return dir ? dir : source_dir() + "/../shared/data";
}

// The browser lists the drive first, then BRUKER1.DX and PE1800.DX: Down
// and Enter open the first spectrum, Down twice and Enter the second.
constexpr const char* OPEN_FIRST = "key Down\nkey Enter\n";
constexpr const char* OPEN_SECOND = "key Esc\nkey Down\nkey Down\nkey Enter\n";

// Options with the two spectra in the home, or false when the shared data
// is not there.
inline bool two_spectra(E2eOptions& options) {
  const std::string data = shared_data();
  const std::string first = data + "/jcamp/official/BRUKER1.JCM";
  const std::string second = data + "/jcamp/official/PE1800.DX";
  if (data.empty() || !host_file_exists(first) || !host_file_exists(second)) return false;
  options.files.push_back({"BRUKER1.DX", read_host_file(first)});
  options.files.push_back({"PE1800.DX", read_host_file(second)});
  return true;
}

struct Screen {
  std::vector<uint8_t> px;
  int width = 0;
  int height = 0;
  int at(int x, int y) const { return px[static_cast<size_t>(y) * width + x]; }
  int count(int colour, int x0, int y0, int x1, int y1) const {
    int n = 0;
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x) n += at(x, y) == colour;
    return n;
  }
  bool same_rows(const Screen& other, int y0, int y1) const {
    for (int y = y0; y <= y1; ++y)
      for (int x = 0; x < width; ++x)
        if (at(x, y) != other.at(x, y)) return false;
    return true;
  }
};

inline Screen load_screen(const E2eResult& r, const std::string& name) {
  Screen s;
  s.px = read_png_indices(r.out_dir + "/" + name, s.width, s.height);
  return s;
}

// Compares a screen with its golden in tests/goldens; with
// TELVAN_UPDATE_GOLDENS=1 the golden is replaced by the new screen instead
// (look at every changed PNG before committing it).
inline void expect_golden(const E2eResult& r, const std::string& name) {
  namespace fs = std::filesystem;
  const fs::path golden = fs::path(source_dir()) / "tests" / "goldens" / name;
  const fs::path shown = fs::path(r.out_dir) / name;
  ASSERT_TRUE(fs::exists(shown)) << name << " was not written";
  const char* update = std::getenv("TELVAN_UPDATE_GOLDENS");
  if (update && std::string(update) == "1") {
    fs::copy_file(shown, golden, fs::copy_options::overwrite_existing);
    return;
  }
  int gw = 0, gh = 0, sw = 0, sh = 0;
  const auto expected = read_png_indices(golden.string(), gw, gh);
  const auto actual = read_png_indices(shown.string(), sw, sh);
  ASSERT_FALSE(expected.empty()) << "no golden " << golden << "; make it with TELVAN_UPDATE_GOLDENS=1";
  ASSERT_EQ(gw, sw);
  ASSERT_EQ(gh, sh);
  size_t differ = 0;
  int first_x = -1, first_y = -1;
  for (size_t i = 0; i < actual.size(); ++i)
    if (actual[i] != expected[i]) {
      if (differ++ == 0) {
        first_x = static_cast<int>(i % sw);
        first_y = static_cast<int>(i / sw);
      }
    }
  EXPECT_EQ(differ, 0u) << name << ": " << differ << " pixels differ, the first at " << first_x << ","
                        << first_y << "; the new screen is " << shown;
}

}  // namespace workspace_e2e
