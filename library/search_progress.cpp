// The readout of a search. A search scores thousands of candidates a second
// and the screen is shown 60 times a second at most: drawing every title
// costs a quarter of a library search and shows nothing more, so the latest
// title waits until a presentation is due, or until the search draws over
// the readout or ends.
#include <cstring>

#include "display/display.h"
#include "library/library.h"
#include "ui/ui.h"

namespace {

bool kept = false;
int kept_colour = 0;
char kept_text[TITLE_SIZE + 1] = {};

}  // namespace

void search_progress_flush() {
  show_kept_status();
  if (kept) show_readout(kept_colour, kept_text);
  kept = false;
}

void search_progress_readout(int colour, const char* text) {
  kept = true;
  kept_colour = colour;
  std::strncpy(kept_text, text ? text : "", TITLE_SIZE);
  kept_text[TITLE_SIZE] = '\0';
  if (display_present_due()) search_progress_flush();
}
