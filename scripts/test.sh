#!/usr/bin/env bash
# Installs what is missing, builds the normal and the sanitizer configuration,
# and runs every test in both: through CTest (each test in its own process)
# and once more with every test program shuffled (all tests of a program in
# one process, in a random order), so that no test leans on another.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
scripts/setup.sh fuzz
jobs=$(nproc)

scripts/build.sh build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTELVAN_TESTS=ON
scripts/build.sh build-asan -DCMAKE_BUILD_TYPE=Debug -DTELVAN_SANITIZE=ON -DTELVAN_TESTS=ON -DTELVAN_BENCH=OFF
# The fuzz targets (clang, libFuzzer): built here, run briefly below.
CC=clang CXX=clang++ scripts/build.sh build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTELVAN_FUZZ=ON \
  -DTELVAN_TESTS=OFF -DTELVAN_BENCH=OFF

# The reference JCAMP-DX parser the readers are checked against, pinned by
# tests/reference/package-lock.json; the tests fail without it.
scripts/setup_jcamp_reference.sh "$root/build/jcamp-reference"
scripts/setup_jcamp_reference.sh "$root/build-asan/jcamp-reference"

# Runs every test program of a build once with its tests shuffled.
shuffled() {
  local dir=$root/$1 status=0
  for program in "$dir"/tests/test_*; do
    [ -x "$program" ] && [ -f "$program" ] || continue
    (cd "$dir" && TELVAN_VIDEO=headless "$program" --gtest_shuffle --gtest_brief=1) || status=1
  done
  return $status
}

# The CUPS daemon and its PDF queue for the printing test (it skips, saying
# why, where CUPS cannot run).
scripts/cups_pdf_queue.sh >/dev/null || echo "warning: no CUPS PDF queue; the printing test that needs one is skipped" >&2

status=0
echo "== tests (normal build)"
ctest --test-dir build --output-on-failure -j "$jobs" || status=1
echo "== tests shuffled (normal build)"
shuffled build || status=1
echo "== tests (AddressSanitizer + UndefinedBehaviorSanitizer)"
export UBSAN_OPTIONS=print_stacktrace=1
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
  ctest --test-dir build-asan --output-on-failure -j "$jobs" -LE window || status=1
# The SDL window tests load SDL's video driver libraries, which keep memory
# past their unloading; leak detection is off for those tests only.
ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 \
  ctest --test-dir build-asan --output-on-failure -j "$jobs" -L window || status=1
echo "== fuzz targets, a few seconds each on their corpora"
fuzz/run.sh build-fuzz 10 || status=1
exit $status
