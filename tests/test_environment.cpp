// Linked into every test program: the folders the tests need (the project,
// the build, the shared real-world data, the reference JCAMP-DX parser) and
// the headless display, unless the environment already names them. Set
// before main, so that every test and the platform layer see them.
#include <cstdlib>

namespace {
struct TestEnvironment {
  TestEnvironment() {
    setenv("TELVAN_VIDEO", "headless", 0);
    setenv("TELVAN_SOURCE_DIR", TELVAN_TEST_SOURCE_DIR, 0);
    setenv("TELVAN_BINARY_DIR", TELVAN_TEST_BINARY_DIR, 0);
    setenv("TELVAN_SHARED_DATA", TELVAN_TEST_SHARED_DATA, 0);
    setenv("TELVAN_JCAMP_REFERENCE", TELVAN_TEST_BINARY_DIR "/jcamp-reference", 0);
  }
} environment;
}  // namespace
