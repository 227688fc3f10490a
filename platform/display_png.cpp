// PNG files: the screen, and pictures tools draw themselves (8-bit palette
// images with the 16 EGA colours), written to a temporary file beside the
// target and renamed over it, so a reader never sees half a picture. Also
// the whole-file read of a host path that such tools start from.
#include <png.h>
#include <unistd.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/display_internal.h"
#include "platform/platform.h"

namespace gfx {

namespace {

// Leaves the file open for the caller to flush and close. False means libpng gave up, perhaps
// after part of the picture was written.
bool write_png_file(std::FILE* file, const Picture& picture) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    return false;
  }
  // libpng reports a fatal error in any later call by jumping back here, where setjmp then returns
  // nonzero. The jump runs no destructors, so keep objects that own memory out of the code below.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, static_cast<png_uint_32>(picture.width), static_cast<png_uint_32>(picture.height), 8,
               PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_color palette[16];
  for (int i = 0; i < 16; ++i) {
    // The cast keeps the low byte: 0xAA5500 gives red 0xAA, green 0x55, blue 0x00.
    palette[i].red = static_cast<png_byte>(EGA_PALETTE[i] >> 16);
    palette[i].green = static_cast<png_byte>(EGA_PALETTE[i] >> 8);
    palette[i].blue = static_cast<png_byte>(EGA_PALETTE[i]);
  }
  png_set_PLTE(png, info, palette, 16);
  png_write_info(png, info);
  // Rows are packed without padding, one byte per pixel, and each index must be below 16 to have a
  // palette entry.
  for (int y = 0; y < picture.height; ++y)
    png_write_row(png, const_cast<png_bytep>(picture.pixels + static_cast<size_t>(y) * picture.width));
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

bool write_png_atomically(const char* path, const Picture& picture) {
  // Staying in the target's directory keeps the rename within one file system; the process id
  // separates concurrent programs.
  const std::string temp = std::string(path) + ".tmp" + std::to_string(getpid());
  std::FILE* file = std::fopen(temp.c_str(), "wb");
  if (!file) return false;
  bool ok = write_png_file(file, picture);
  // With ok tested last, flush and close run even after a failure, and a full disk may show only
  // here.
  ok = std::fflush(file) == 0 && ok;
  ok = std::fclose(file) == 0 && ok;
  if (ok && std::rename(temp.c_str(), path) == 0) return true;
  std::remove(temp.c_str());
  return false;
}

}  // namespace gfx

bool png_write_indexed(const char* path, const uint8_t* pixels, int width, int height) {
  platform_init();
  if (!path || !*path || !pixels || width <= 0 || height <= 0) return false;
  return gfx::write_png_atomically(path, gfx::Picture{pixels, width, height});
}

const uint8_t* font_glyph_rows(unsigned char c) { return gfx::font_glyph(c); }

// After a read error, bytes keeps what arrived before it; why is set only on failure.
bool host_file_read(const char* path, std::string& bytes, std::string& why) {
  bytes.clear();
  std::FILE* file = std::fopen(path, "rb");
  if (!file) {
    why = std::strerror(errno);
    return false;
  }
  char buffer[65536];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) bytes.append(buffer, n);
  // fread returns 0 at the end and on an error alike; ferror tells them apart.
  const bool ok = !std::ferror(file);
  if (!ok) why = std::strerror(errno);
  std::fclose(file);
  return ok;
}
