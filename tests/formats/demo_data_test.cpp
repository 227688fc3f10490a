// The demo home's spectrum files are what a new user opens first: every one
// must load through the program's readers with a real curve, not a flat line.
#include <sys/wait.h>

#include "formats_fixture.h"

class DemoData : public FormatsTest {};

TEST_F(DemoData, EverySpectrumFileLoadsWithItsBands) {
  const char* binary_dir = std::getenv("TELVAN_BINARY_DIR");
  if (!binary_dir) GTEST_FAIL() << "TELVAN_BINARY_DIR is not set";
  const std::string tool = std::string(binary_dir) + "/tools/make_demo_data";
  if (!std::filesystem::exists(tool)) GTEST_FAIL() << "make_demo_data is not built";
  const std::string command = "'" + tool + "' '" + folder() + "' >/dev/null";
  ASSERT_EQ(std::system(command.c_str()), 0);

  int loaded = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder())) {
    const std::string ext = entry.path().extension().string();
    if (ext != ".SP" && ext != ".DX") continue;
    const std::string relative = std::filesystem::relative(entry.path(), folder()).string();
    std::string dos_path = "C:\\" + relative;
    for (char& c : dos_path)
      if (c == '/') c = '\\';
    SCOPED_TRACE(dos_path);
    ASSERT_EQ(load_spectrum_file(4400, 200, 0, dos_path.c_str(), slot()), 0);
    EXPECT_GT(slot().y_max - slot().y_min, 200) << "a flat curve";
    ++loaded;
  }
  EXPECT_GE(loaded, 4);
}
