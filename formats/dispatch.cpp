// The only way the rest of the program reaches a spectrum file: loading,
// the type check with its title, and title editing, chosen by the file
// name's extension (SP for PE SP; DX, JDX and JCM for JCAMP-DX).
#include <cstring>
#include <string>

#include "formats/internal.h"

namespace {

// OTHER is no error by itself: each entry point below picks its own result for it, 0 or -1.
enum class Kind { OTHER, SP, JCAMP };

// The extension alone decides; the file is not opened, so a name that matches says nothing yet
// about the contents.
Kind kind_of(const char* path) {
  // An extension is part of the path, so the path's length plus a terminator holds it: "A.SP"
  // gives 5 bytes for "SP" and its zero. The string keeps all 5, so compare through c_str(), not
  // ==.
  std::string extension(std::strlen(path) + 1, '\0');
  get_extension(path, extension.data());
  if (std::strcmp(extension.c_str(), "SP") == 0) return Kind::SP;
  if (is_jcamp_extension(extension.c_str())) return Kind::JCAMP;
  return Kind::OTHER;
}

}  // namespace

int16_t load_spectrum_file(int16_t range_high, int16_t range_low, int slot_index, const char* path,
                           SpectrumSlot& slot) {
  switch (kind_of(path)) {
    case Kind::SP: return read_sp_file(range_high, range_low, slot_index, path, slot);
    case Kind::JCAMP: return read_dx_file(range_high, range_low, slot_index, path, slot);
    case Kind::OTHER: break;
  }
  // Same value as a successful load, but the slot is untouched.
  return 0;
}

int16_t read_spectrum_ordinates(const char* path, OrdinateSink& sink, OrdinateScale& scale) {
  switch (kind_of(path)) {
    case Kind::SP: return formats_detail::read_sp_ordinates(path, sink, scale);
    case Kind::JCAMP: return formats_detail::read_dx_ordinates(path, sink, scale);
    case Kind::OTHER: break;
  }
  // Here an unknown extension is a failure: sink gets no begin call and scale stays unset.
  return -1;
}

int16_t load_spectrum_handle(int16_t range_high, int16_t range_low, int slot_index, const char* path,
                             int handle, SpectrumSlot& slot) {
  switch (kind_of(path)) {
    case Kind::SP: return formats_detail::read_sp_handle(range_high, range_low, slot_index, path, handle, slot);
    case Kind::JCAMP: return formats_detail::read_dx_handle(range_high, range_low, slot_index, path, handle, slot);
    case Kind::OTHER: break;
  }
  return 0;
}

int16_t load_search_candidate(int16_t range_high, int16_t range_low, int slot_index, const char* path,
                              int handle, SpectrumSlot& slot) {
  const Kind kind = kind_of(path);
  // The JCAMP-DX reader tests for other methods on the header it reads anyway, so probing first
  // would read it twice.
  if (kind == Kind::JCAMP)
    return formats_detail::read_dx_handle(range_high, range_low, slot_index, path, handle, slot, true);
  // Any other name may still hold a JCAMP-DX file of another method.
  if (formats_detail::is_other_spectroscopy_handle(handle)) return OTHER_SPECTROSCOPY;
  // The probe above seeks back to byte 0 when it has read the header, so this reader does not
  // start midway.
  if (kind == Kind::SP) return formats_detail::read_sp_handle(range_high, range_low, slot_index, path, handle, slot);
  return 0;
}

int32_t check_spectrum_file(const char* path, char* text) {
  switch (kind_of(path)) {
    case Kind::SP: return check_sp_file(path, text);
    case Kind::JCAMP: return check_dx_file(path, text);
    case Kind::OTHER: break;
  }
  // text is left as it was, without "Not a spectra".
  return -1;
}

int16_t edit_title(const char* path, const char* new_title) {
  switch (kind_of(path)) {
    case Kind::SP: return edit_sp_title(path, new_title);
    case Kind::JCAMP: return edit_dx_title(path, new_title);
    case Kind::OTHER: break;
  }
  return 0;
}
