// The print-file viewer's reader: any bytes as a PCL stream, laid out as
// pages.
#include <string>

#include "tools/pclview/pcl_pages.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  pcl::read_pages(std::string(reinterpret_cast<const char*>(data), size));
  return 0;
}
