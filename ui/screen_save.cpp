// Screen rectangles saved to a file as square tiles sized to the free near
// memory, and put back from it; the screen saver that scrambles the screen
// after four idle minutes.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/core/core.h"
#include "ui/ui.h"

namespace {

// Saved screens in use (a help or a list shown, the saver running). The
// program can end in the middle of one, when the window is closed; they
// are deleted then too.
std::vector<std::string> work_files;

void delete_work_files() {
  for (const std::string& path : work_files) dos_delete(path.c_str());
  work_files.clear();
}

void note_work_file(const char* path) {
  static const bool at_exit = std::atexit(delete_work_files) == 0;
  (void)at_exit;
  if (std::find(work_files.begin(), work_files.end(), path) == work_files.end()) work_files.emplace_back(path);
}

constexpr int TILE_RESERVE = 2000;
constexpr int TILE_STEP = 5;

// Calls visit(left, top, right, bottom) for every tile of the rectangle, in
// file order: column by column, top to bottom inside a column.
template <typename Visit>
bool for_each_tile(int x0, int y0, int x1, int y1, int s, Visit visit) {
  for (int i = 0; i <= (x1 - x0) / s; ++i) {
    const int left = x0 + s * i;
    const int tw = x1 < x0 + s * (i + 1) ? x1 - left : s;
    for (int j = 0; j <= (y1 - y0) / s; ++j) {
      const int top = y0 + s * j;
      const int th = y1 < y0 + s * (j + 1) ? y1 - top : s;
      if (!visit(left, top, left + tw, top + th)) return false;
    }
  }
  return true;
}

}  // namespace

int tile_side(int x0, int y0, int x1, int y1) {
  const int64_t free_bytes = heap_free_bytes();
  int s = x1 - x0 > y1 - y0 ? x1 - x0 : y1 - y0;
  while (s > 0) {
    const int32_t size = image_size(x0, y0, x0 + s, y0 + s);
    if (size != IMAGE_TOO_LARGE && free_bytes - size >= TILE_RESERVE) return s;
    s -= TILE_STEP;
  }
  // Not even the smallest tile fits beside the reserve.
  return 0;
}

int save_screen_rect(int x0, int y0, int x1, int y1, const char* path) {
  const int handle = dos_create(path, FA_ARCH);
  if (handle < 0) return 0;
  const int s = tile_side(x0, y0, x1, y1);
  void* block = s > 0 ? heap_alloc(static_cast<unsigned>(image_size(x0, y0, x0 + s, y0 + s)))
                      : nullptr;
  bool written = block != nullptr;
  if (written) {
    written = for_each_tile(x0, y0, x1, y1, s, [&](int l, int t, int r, int b) {
      const int32_t size = image_size(l, t, r, b);
      get_image(l, t, r, b, block);
      return dos_write(handle, block, static_cast<unsigned>(size)) == size;
    });
  }
  if (dos_close(handle) != 0) written = false;
  if (block) heap_release(block);
  if (!written) {
    dos_delete(path);
    return 0;
  }
  note_work_file(path);
  return s;
}

void discard_screen_save(const char* path) {
  dos_delete(path);
  work_files.erase(std::remove(work_files.begin(), work_files.end(), path), work_files.end());
}

int restore_screen_rect(int x0, int y0, int x1, int y1, int side, const char* path, int mode) {
  if (side <= 0) return -1;
  const int handle = dos_open(path, DOS_READ);
  if (handle < 0) return -1;
  void* block = heap_alloc(static_cast<unsigned>(image_size(x0, y0, x0 + side, y0 + side)));
  bool read_back = block != nullptr;
  if (read_back) {
    read_back = for_each_tile(x0, y0, x1, y1, side, [&](int l, int t, int r, int b) {
      const int32_t size = image_size(l, t, r, b);
      if (dos_read(handle, block, static_cast<unsigned>(size)) != size) return false;
      put_image(l, t, block, mode);
      return true;
    });
    heap_release(block);
  }
  dos_close(handle);
  return read_back ? 0 : -1;
}

void saver_move(int& x, int& y, int a) {
  const int d = (random_next() * 100 / 32768) / 25;
  const int max_x = layout.max_x;
  const int max_y = layout.max_y;
  switch (d) {
    case 0: x = x + a + 1 < max_x - a - 1 ? x + a + 1 : max_x - a - 1; break;
    case 1: y = y + a + 1 < max_y - a - 1 ? y + a + 1 : max_y - a - 1; break;
    case 2: x = x - a - 1 >= 0 ? x - a - 1 : 0; break;
    default: y = y - a - 1 >= 0 ? y - a - 1 : 0; break;
  }
}

int saver_step(int& x, int& y) {
  int a = tile_side(0, 0, 200, 200) / 2;
  if (a > SAVER_BLOCK) a = SAVER_BLOCK;
  if (a <= 0) return -1;
  if (x == -1) {
    random_seed(static_cast<unsigned>(clock_seconds()));
    const int r1 = random_next();
    const int r2 = random_next();
    x = static_cast<int>(static_cast<int32_t>(layout.max_x - a) * r1 / 32768);
    y = static_cast<int>(static_cast<int32_t>(layout.max_y - a) * r2 / 32768);
  }
  const unsigned size = static_cast<unsigned>(image_size(0, 0, a, a));
  void* first = heap_alloc(size);
  void* second = heap_alloc(size);
  if (!first || !second) {
    if (first) heap_release(first);
    if (second) heap_release(second);
    return -1;
  }
  get_image(x, y, x + a, y + a, first);
  const int ox = x, oy = y;
  saver_move(x, y, a);
  get_image(x, y, x + a, y + a, second);
  put_image(x, y, first, COPY_PUT);
  put_image(ox, oy, second, COPY_PUT);
  heap_release(first);
  heap_release(second);
  saver_move(x, y, a);
  return 0;
}

int run_screen_saver(SaverStep step) {
  char path[80];
  std::snprintf(path, sizeof path, "%s\\screen.sav", work_folder());
  mouse_hide();
  const int s = save_screen_rect(0, 0, layout.max_x, layout.max_y, path);
  // Without a saved copy the screen could not be put back: leave it alone.
  if (s <= 0) {
    mouse_show();
    return -1;
  }
  MouseState start = {};
  mouse_read(start);
  int x = -1, y = -1;
  int result = step(x, y);
  // Each pass looks at the keyboard and the mouse before it moves a block,
  // so that nothing is drawn between the key test and the mouse read.
  while (!bios_key_waiting()) {
    MouseState now = {};
    mouse_read(now);
    if (now.x != start.x || now.y != start.y) break;
    result = step(x, y);
    if (result == -1) break;
  }
  restore_screen_rect(0, 0, layout.max_x, layout.max_y, s, path, COPY_PUT);
  mouse_show();
  if (bios_key_waiting()) bios_read_key();
  discard_screen_save(path);
  return result;
}
