// pclview: shows what a PCL print file would put on paper, one PNG a page,
// for a user without a PCL printer. See USAGE.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "tools/pclview/pcl_pages.h"

namespace {

// Reads the whole print file into memory, has read_pages turn its bytes into page bitmaps, then
// expands each bitmap to one colour index a pixel and writes it as a PNG. Interpretation is
// complete before the first picture is written, so a stream that prints nothing creates no files.
// The exit status is 0 on success, 1 when reading, writing or finding a page fails, and 2 for a
// wrong number of arguments.
const char* const USAGE =
    "Usage: pclview FILE [PREFIX]\n"
    "\n"
    "Reads FILE, the PCL that TELVAN prints (a print file written with F2 or F4\n"
    "of the print dialog, or what the printer got through TELVAN_PRINTER=file:PATH),\n"
    "and writes each page it prints as PREFIX-1.png, PREFIX-2.png ... at 150 dots\n"
    "per inch on letter paper (1275 x 1650 pixels), black on white: raster\n"
    "graphics, and text in a 10-characters-an-inch font where it falls. PREFIX\n"
    "is FILE without its extension unless given.\n"
    "\n"
    "Raster rows may be uncompressed, run-length, TIFF or delta-row compressed;\n"
    "cursor moves, margins, units and resolution are followed; every other\n"
    "sequence is skipped with the data it carries. Position 0,0 of the page is\n"
    "a quarter inch from the paper's left edge, at the top margin.\n";

void say(const std::string& text) { console_write(text.c_str()); }

// Cuts at the last dot only if it follows the last slash: out/a.pcl gives out/a, but in out.d/a
// the dot belongs to the folder and the name stays whole.
std::string default_prefix(const std::string& file) {
  const size_t slash = file.find_last_of('/');
  const size_t dot = file.find_last_of('.');
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) return file.substr(0, dot);
  return file;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    say(USAGE);
    return 0;
  }
  if (argc < 2 || argc > 3) {
    say(std::string("pclview: give a print file\n\n") + USAGE);
    return 2;
  }
  const std::string file = argv[1];
  const std::string prefix = argc == 3 ? argv[2] : default_prefix(file);
  std::string bytes, why;
  if (!host_file_read(file.c_str(), bytes, why)) {
    say("pclview: cannot read " + file + ": " + why + "\n");
    return 1;
  }
  const std::vector<pcl::Page> pages = pcl::read_pages(bytes);
  if (pages.empty()) {
    say("pclview: " + file + " prints no page\n");
    return 1;
  }
  for (size_t n = 0; n < pages.size(); ++n) {
    const pcl::Page& page = pages[n];
    // Sized for each page, since the stream can change the paper between pages.
    std::vector<uint8_t> pixels(static_cast<size_t>(page.width) * page.height, WHITE);
    for (int y = 0; y < page.height; ++y)
      for (int x = 0; x < page.width; ++x)
        if (page.at(x, y)) pixels[static_cast<size_t>(y) * page.width + x] = BLACK;
    // Blank pages never reach this list, so the numbers run without gaps over printed pages only.
    const std::string name = prefix + "-" + std::to_string(n + 1) + ".png";
    // A failure ends the run, but pictures already written for earlier pages stay on disk.
    if (!png_write_indexed(name.c_str(), pixels.data(), page.width, page.height)) {
      say("pclview: cannot write " + name + "\n");
      return 1;
    }
    say(name + "\n");
  }
  return 0;
}
