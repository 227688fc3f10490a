// The screen bands every screen shares: plot at the top, legend band, and
// the bottom band of the key bar, status line and prompts.
#include "app/core/core.h"
#include "ui/ui.h"

ScreenLayout layout = {};

void compute_layout() {
  const int h = text_height("a");
  layout.max_x = static_cast<int16_t>(get_max_x());
  layout.max_y = static_cast<int16_t>(get_max_y());
  layout.bar_top = static_cast<int16_t>(layout.max_y - 3 * (h + 2) - 10);
  layout.plot_bottom = static_cast<int16_t>(layout.bar_top - (h + 2) * (MAX_SLOTS + 1));
  layout.plot_left = 0;
  layout.plot_top = 0;
  layout.plot_right = layout.max_x;
  layout.plot_centre_x = static_cast<int16_t>((layout.plot_right - layout.plot_left) / 2);
  layout.list_capacity = static_cast<int16_t>(2 * ((layout.bar_top - 5) / (h + 2) - 1));
}
