// The SDL window: the picture scaled to the largest size that fits the
// resizable window or the full screen (Alt+Enter), aspect kept, black
// margins; the mouse pointer drawn over the presented copy only, and the
// window's events turned into BIOS key words and mouse driver input.
#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/display_internal.h"
#include "platform/platform.h"

namespace gfx {

namespace {

SDL_Window* window = nullptr;
SDL_Renderer* renderer = nullptr;
SDL_Texture* texture = nullptr;
std::string failure;
uint32_t argb[MAX_PIXELS];
int shown_width = SCREEN_WIDTH, shown_height = VGA_HEIGHT;
int present_count = 0;

int initial_scale() {
  SDL_Rect usable;
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0) return 1;
  int scale = 1;
  while (SCREEN_WIDTH * (scale + 1) <= usable.w * 9 / 10 && VGA_HEIGHT * (scale + 1) <= usable.h * 9 / 10) ++scale;
  return scale;
}

// Full screen is a borderless window over the whole display: that works
// the same with any window manager and without one (a window manager's
// full-screen state is not there to ask for without one, and SDL then
// draws for a size the window never gets). The window's place and size
// before are put back when it ends.
bool full_screen = false;
SDL_Rect windowed{0, 0, 0, 0};
bool smooth_option = false;

void toggle_full_screen() {
  if (!full_screen) {
    const int display = std::max(0, SDL_GetWindowDisplayIndex(window));
    SDL_Rect bounds;
    if (SDL_GetDisplayBounds(display, &bounds) != 0) return;
    SDL_GetWindowPosition(window, &windowed.x, &windowed.y);
    SDL_GetWindowSize(window, &windowed.w, &windowed.h);
    SDL_SetWindowBordered(window, SDL_FALSE);
    SDL_SetWindowPosition(window, bounds.x, bounds.y);
    SDL_SetWindowSize(window, bounds.w, bounds.h);
    SDL_RaiseWindow(window);
    full_screen = true;
  } else {
    SDL_SetWindowBordered(window, SDL_TRUE);
    SDL_SetWindowSize(window, windowed.w, windowed.h);
    SDL_SetWindowPosition(window, windowed.x, windowed.y);
    full_screen = false;
  }
  pointer_changed();
}

// The mapping from a window position (SDL's logical window coordinates,
// which differ from output pixels on high-density screens) to a
// framebuffer pixel, clamped to the picture.
void window_to_picture(int wx, int wy, int* px, int* py) {
  int ww = 1, wh = 1, ow = 1, oh = 1;
  SDL_GetWindowSize(window, &ww, &wh);
  if (SDL_GetRendererOutputSize(renderer, &ow, &oh) != 0) {
    ow = ww;
    oh = wh;
  }
  const double ox = ww > 0 ? wx * static_cast<double>(ow) / ww : wx;
  const double oy = wh > 0 ? wy * static_cast<double>(oh) / wh : wy;
  // The placement for the window's size now, which may be newer than the
  // last presentation's.
  picture_pixel_at(fitted_picture_area(ow, oh, shown_width, shown_height), shown_width, shown_height, ox, oy, px,
                   py);
}

// After the window changed size or place the pointer lies over another
// picture pixel without having moved.
void pointer_over_new_placement() {
  int wx = 0, wy = 0, x = 0, y = 0;
  if (!(SDL_GetMouseFocus() == window)) return;
  SDL_GetMouseState(&wx, &wy);
  window_to_picture(wx, wy, &x, &y);
  mouse_live_motion(x, y);
}

int driver_button(uint8_t sdl_button) {
  switch (sdl_button) {
    case SDL_BUTTON_LEFT: return 0;
    case SDL_BUTTON_RIGHT: return 1;
    case SDL_BUTTON_MIDDLE: return 2;
    default: return -1;
  }
}

}  // namespace

bool window_is_open() { return window != nullptr; }
int window_present_count() { return present_count; }
const uint32_t* window_shown_pixels() { return argb; }
const char* window_failure_reason() { return failure.c_str(); }

bool window_open() {
  if (window) return true;
  // Two presses this close together are a double click (the wait the
  // program's list screens allow for one).
  SDL_SetHint(SDL_HINT_MOUSE_DOUBLE_CLICK_TIME, "550");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    failure = SDL_GetError();
    return false;
  }
  // Without a display SDL falls back to drivers that show nothing; a window
  // nobody can see would wait for keys forever. They count only when asked
  // for by name (SDL_VIDEODRIVER, as tests do).
  const char* driver = SDL_GetCurrentVideoDriver();
  const char* asked = std::getenv("SDL_VIDEODRIVER");
  if (driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0) &&
      !(asked && std::strcmp(asked, driver) == 0)) {
    failure = "no display to open a window on; TELVAN_VIDEO=headless runs without one";
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return false;
  }
  const int scale = initial_scale();
  window = SDL_CreateWindow("TELVAN", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, SCREEN_WIDTH * scale,
                            VGA_HEIGHT * scale, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (window) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
  if (window && !renderer) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
  if (renderer)
    texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, SCREEN_WIDTH,
                                VGA_HEIGHT);
  if (!texture) {
    failure = SDL_GetError();
    window_close();
    return false;
  }
  const char* scaling = std::getenv("TELVAN_SCALING");
  smooth_option = scaling && std::strcmp(scaling, "smooth") == 0;
  SDL_ShowCursor(SDL_DISABLE);
  return true;
}

void window_close() {
  if (texture) SDL_DestroyTexture(texture);
  if (renderer) SDL_DestroyRenderer(renderer);
  if (window) SDL_DestroyWindow(window);
  texture = nullptr;
  renderer = nullptr;
  full_screen = false;
  if (window) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  window = nullptr;
}

void window_show(const Picture& picture, bool with_pointer, int pointer_x, int pointer_y) {
  if (!window) return;
  const int w = std::min(picture.width, SCREEN_WIDTH), h = std::min(picture.height, VGA_HEIGHT);
  for (int i = 0; i < w * h; ++i) argb[i] = 0xFF000000u | EGA_PALETTE[picture.pixels[i] & 15];
  if (with_pointer) {
    // The driver's masks: keep where the screen mask is set, then invert
    // where the cursor mask is set (bit 15 the leftmost pixel).
    const uint16_t* masks = mouse_cursor_masks();
    int hot_x = 0, hot_y = 0;
    mouse_cursor_hot_spot(&hot_x, &hot_y);
    for (int r = 0; r < 16; ++r) {
      const int y = pointer_y - hot_y + r;
      if (y < 0 || y >= h) continue;
      for (int c = 0; c < 16; ++c) {
        const int x = pointer_x - hot_x + c;
        if (x < 0 || x >= w) continue;
        const int bit = 0x8000 >> c;
        int index = picture.pixels[y * picture.width + x] & 15;
        if (!(masks[r] & bit)) index = 0;
        if (masks[16 + r] & bit) index ^= 15;
        argb[y * w + x] = 0xFF000000u | EGA_PALETTE[index];
      }
    }
  }
  shown_width = w;
  shown_height = h;
  int ow = w, oh = h;
  SDL_GetRendererOutputSize(renderer, &ow, &oh);
  const FitArea picture_area = fitted_picture_area(ow, oh, w, h);
  // Whole multiples stay sharp; other sizes are smooth only when asked for.
  const bool whole = picture_area.w % w == 0 && picture_area.h % h == 0;
  SDL_SetTextureScaleMode(texture, smooth_option && !whole ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
  const SDL_Rect area{0, 0, w, h};
  SDL_UpdateTexture(texture, &area, argb, w * 4);
  SDL_RenderSetViewport(renderer, nullptr);
  SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
  SDL_RenderClear(renderer);
  const SDL_Rect to{picture_area.x, picture_area.y, picture_area.w, picture_area.h};
  SDL_RenderCopy(renderer, texture, &area, &to);
  SDL_RenderPresent(renderer);
  ++present_count;
}

namespace {

void handle_event(const SDL_Event& e) {
  note_input_activity();
  int x = 0, y = 0;
  switch (e.type) {
    case SDL_QUIT:
      quit_requested = true;
      break;
    case SDL_WINDOWEVENT:
      if (e.window.event == SDL_WINDOWEVENT_CLOSE) quit_requested = true;
      if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) pointer_over_new_placement();
      pointer_changed();   // exposed, resized: show the picture again
      break;
    case SDL_KEYDOWN: {
      const SDL_Keycode key = e.key.keysym.sym;
      const int mods = e.key.keysym.mod;
      if ((key == SDLK_RETURN || key == SDLK_KP_ENTER) && (mods & KMOD_ALT)) {
        if (!e.key.repeat) toggle_full_screen();
        break;
      }
      if (const uint16_t word = bios_key_word(key, mods)) key_queue_push(word);
      break;
    }
    case SDL_MOUSEMOTION:
      window_to_picture(e.motion.x, e.motion.y, &x, &y);
      mouse_live_motion(x, y);
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      window_to_picture(e.button.x, e.button.y, &x, &y);
      mouse_live_motion(x, y);
      mouse_live_button(driver_button(e.button.button), e.type == SDL_MOUSEBUTTONDOWN, e.button.clicks);
      break;
    default:
      break;
  }
}

}  // namespace

void window_pump_events() {
  if (!window) return;
  SDL_Event e;
  while (SDL_PollEvent(&e)) handle_event(e);
}

void window_wait_events(int timeout_ms) {
  if (!window) return;
  SDL_Event e;
  if (SDL_WaitEventTimeout(&e, timeout_ms)) {
    handle_event(e);
    window_pump_events();
  }
}

}  // namespace gfx
