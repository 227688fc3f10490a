#!/usr/bin/env bash
# Starts TELVAN in its home folder (TELVAN_HOME, default the XDG data folder
# ~/.local/share/telvan), making and filling the folder on first use and
# bringing its help screens and programs up to date on later starts.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${TELVAN_BUILD_DIR:-$root/build}
home=${TELVAN_HOME:-${XDG_DATA_HOME:-$HOME/.local/share}/telvan}
"$root/scripts/make_home.sh" "$home" "$build"
export TELVAN_HOME=$home
cd "$home"
exec "$build/app/main/telvan" "$@"
