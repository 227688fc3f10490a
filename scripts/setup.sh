#!/usr/bin/env bash
# Installs what TELVAN needs on a Debian machine, and nothing that is
# already there. setup.sh program: what building and running the program and
# its tools needs; setup.sh tests (the default): that and what the tests and
# benchmarks need besides; setup.sh fuzz: the tests' needs and clang with
# libFuzzer for the fuzz targets.
set -euo pipefail
mode=${1:-tests}

# Building and running the program and its tools (lp hands print jobs to CUPS).
packages=(cmake ninja-build g++ pkg-config libsdl2-dev libpng-dev cups-client)
# The tests and benchmarks only.
test_packages=(libgtest-dev libgmock-dev libbenchmark-dev)
# The tests of the real window: an X server, input sent to it, screenshots.
test_packages+=(xvfb xdotool x11-apps)
# Printing: netpbm's pbmtolj is the PCL producer pclview is checked against;
# CUPS with its PDF printer is the queue a print job is sent to.
test_packages+=(netpbm cups printer-driver-cups-pdf)

[ "$mode" = program ] || packages+=("${test_packages[@]}")
[ "$mode" != fuzz ] || packages+=(clang libclang-rt-14-dev)
missing=()
for p in "${packages[@]}"; do
  dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
done
if [ "$mode" != program ]; then
  # Node.js and npm run only the test-time reference parser; a machine may
  # have them from elsewhere than Debian's packages.
  command -v node >/dev/null 2>&1 || missing+=(nodejs)
  command -v npm >/dev/null 2>&1 || missing+=(npm)
fi
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
fi
