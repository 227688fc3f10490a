#!/usr/bin/env bash
# Installs what is missing, builds the normal and the sanitizer configuration,
# and runs every test in both.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
scripts/setup.sh
jobs=$(nproc)

scripts/build.sh build -DCMAKE_BUILD_TYPE=RelWithDebInfo
scripts/build.sh build-asan -DCMAKE_BUILD_TYPE=Debug -DTELVAN_SANITIZE=ON -DTELVAN_BENCH=OFF

# The reference JCAMP-DX parser the reader is checked against (test-time only).
if [ -x scripts/setup_jcamp_reference.sh ]; then
  if scripts/setup_jcamp_reference.sh "$root/build/jcamp-reference"; then
    export TELVAN_JCAMP_REFERENCE="$root/build/jcamp-reference"
  else
    echo "warning: the JCAMP-DX reference parser could not be installed; its comparisons are skipped" >&2
  fi
fi

status=0
echo "== tests (normal build)"
ctest --test-dir build --output-on-failure -j "$jobs" || status=1
echo "== tests (AddressSanitizer + UndefinedBehaviorSanitizer)"
export UBSAN_OPTIONS=print_stacktrace=1
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
  ctest --test-dir build-asan --output-on-failure -j "$jobs" -E '^Window\.' || status=1
# The SDL window tests load SDL's video driver libraries, which keep memory
# past their unloading; leak detection is off for those few tests only.
ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 \
  ctest --test-dir build-asan --output-on-failure -j "$jobs" -R '^Window\.' || status=1
exit $status
