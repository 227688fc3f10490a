// The text viewer's redraws on a 60 KB help file: one line down or up, and
// a page down or up (window cleared, then the page drawn). Baseline: clearing
// the window alone, the least any redraw costs.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/core/core.h"
#include "ui/ui.h"

namespace {

const TextWindow HELP_WINDOW = {110, 20, 529, 379, YELLOW, BLUE};

const std::string& help_text() {
  static const std::string text = [] {
    std::string t;
    for (int k = 0; t.size() < 60 * 1024; ++k)
      t += static_cast<char>(k % 3 == 0 ? 4 : 1) + std::string("Line ") + std::to_string(k) +
           ": the keys of this screen and what they do, cut at 51.\n";
    return t;
  }();
  return text;
}

void open_screen() {
  static bool opened = false;
  if (opened) return;
  opened = true;
  setenv("TELVAN_VIDEO", "headless", 1);
  graphics_open();
  compute_layout();
}

int lines() { return count_lines(static_cast<int>(help_text().size()), help_text().c_str()); }

void BM_ClearWindowBaseline(benchmark::State& state) {
  open_screen();
  for (auto _ : state) clear_text_window(HELP_WINDOW);
}
BENCHMARK(BM_ClearWindowBaseline);

// Line steps deep in the file, where the walk from the start is longest.
void BM_LineDown(benchmark::State& state) {
  open_screen();
  const int n = lines();
  int first = n - 400;
  for (auto _ : state) {
    if (++first + 35 > n) first = n - 400;
    draw_text_lines(first, 0, n, help_text().c_str(), HELP_WINDOW);
  }
}
BENCHMARK(BM_LineDown);

void BM_LineUp(benchmark::State& state) {
  open_screen();
  const int n = lines();
  int first = n - 35;
  for (auto _ : state) {
    if (--first < n - 400) first = n - 35;
    draw_text_lines(first, 0, n, help_text().c_str(), HELP_WINDOW);
  }
}
BENCHMARK(BM_LineUp);

void BM_PageDown(benchmark::State& state) {
  open_screen();
  const int n = lines();
  int first = 0;
  for (auto _ : state) {
    first += 32;
    if (first + 68 >= n) first = 0;
    clear_text_window(HELP_WINDOW);
    draw_text_lines(first, 0, n, help_text().c_str(), HELP_WINDOW);
  }
}
BENCHMARK(BM_PageDown);

void BM_PageUp(benchmark::State& state) {
  open_screen();
  const int n = lines();
  int first = n - 34;
  for (auto _ : state) {
    first -= 32;
    if (first - 35 < 0) first = n - 34;
    clear_text_window(HELP_WINDOW);
    draw_text_lines(first, 0, n, help_text().c_str(), HELP_WINDOW);
  }
}
BENCHMARK(BM_PageUp);

}  // namespace
