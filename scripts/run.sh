#!/usr/bin/env bash
# Installs what is missing, builds, and starts TELVAN on its home folder
# (TELVAN_HOME, default ~/.local/share/telvan, made and filled on first use).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
"$root/scripts/build.sh" build -DCMAKE_BUILD_TYPE=RelWithDebInfo
exec "$root/scripts/telvan.sh" "$@"
