// The program in a real X window: an X server of the test's own (Xvfb),
// the program started the way the README starts it, real input sent with
// xdotool, and screenshots taken from the X server (xwd), beside a
// headless scripted run of the same steps to compare with.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

namespace xwin {

// An RGB picture, row-major, 3 bytes a pixel.
struct Image {
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;
  uint32_t at(int x, int y) const {
    const uint8_t* p = &rgb[(static_cast<size_t>(y) * width + x) * 3];
    return (uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) | p[2];
  }
  bool operator==(const Image& o) const { return width == o.width && height == o.height && rgb == o.rgb; }
};

struct Rect {
  int x = 0, y = 0, w = 0, h = 0;
};

// The project's folders (set by CTest's environment, or the build folder).
std::string source_dir();
std::string binary_dir();
std::string shared_data();

// Runs a command to its end; returns its exit status (-1 when it could not
// run or was killed after timeout_s) and fills out with its standard output.
int run(const std::vector<std::string>& argv, std::string* out = nullptr, int timeout_s = 30,
        const std::vector<std::string>& extra_env = {});

// A home folder made by scripts/make_home.sh with the configuration file
// written (so the editor does not run) and two real spectra, BRUKER1.DX and
// PE1800.DX. Returns the folder, or "" when the shared data is missing.
std::string make_test_home();

// Reads a PNG written by the program's `png` command.
Image read_png(const std::string& path);
// Writes a picture (for looking at what a test saw).
bool write_png(const std::string& path, const Image& image);

// Runs the program headless through scripts/telvan.sh in a fresh test home
// under the script; returns the folder that holds the pictures of its
// relative png paths.
std::string run_headless(const std::string& script, int* exit_code);

class XSession {
 public:
  XSession();   // starts Xvfb (1280x1024); ok() tells whether it runs
  ~XSession();
  bool ok() const { return display_ >= 0; }
  std::string display() const { return ":" + std::to_string(display_); }

  // Starts scripts/telvan.sh in the home on this display with the SDL
  // window and waits for its window. False when no window came.
  bool start_program(const std::string& home, const std::vector<std::string>& extra_env = {});
  pid_t pid() const { return program_; }
  std::string window() const { return window_; }
  // Waits for the program to end; its exit status, or -1 after timeout_s.
  int wait_program(int timeout_s);

  // xdotool with the arguments (the word WINDOW becomes the window id).
  bool xdo(const std::vector<std::string>& args);
  // Asks the window to close as a window manager's close button does.
  bool close_window();

  Image screenshot();        // the whole screen
  // Waits until two screenshots taken a moment apart agree; returns the last.
  Image settled_screenshot();
  Rect window_rect();        // where the window lies on the screen

  // The program's processor time (user + system) in seconds.
  double cpu_seconds() const;

 private:
  int display_ = -1;
  pid_t server_ = -1;
  pid_t program_ = -1;
  std::string window_;
};

// Compares the part of a screenshot where the picture is shown (area, in
// screen pixels, scaled from 640x480) with the expected 640x480 picture.
// Pixels under the mouse pointer (the 16x16 box at pointer_x, pointer_y in
// picture pixels) are left out; returns the number of other pixels that
// differ, and in pointer_differs how many differ under the pointer.
int picture_differences(const Image& shot, const Rect& area, const Image& expected, int pointer_x, int pointer_y,
                        int* pointer_differs = nullptr);

}  // namespace xwin
