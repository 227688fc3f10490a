#!/usr/bin/env bash
# Installs what is missing, builds, and starts TELVAN on its home folder
# (TELVAN_HOME, default ~/.local/share/telvan, made and filled on first use).
# Only the program and its tools are built: no test tool is installed.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh" program
"$root/scripts/build.sh" build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTELVAN_TESTS=OFF -DTELVAN_BENCH=OFF
exec "$root/scripts/telvan.sh" "$@"
