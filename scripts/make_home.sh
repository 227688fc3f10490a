#!/usr/bin/env bash
# make_home.sh HOME BUILD_DIR — makes TELVAN's home folder and fills it: the
# help screens and the title screen, the external programs under the DOS
# names the program runs them by, and (unless TELVAN_MAKE_HOME_NO_DEMO=1)
# the demo spectra and library. No TELVAN.CNF: the first start runs the
# configuration editor. Run again on an existing home, it brings the help
# screens and programs up to date and leaves the user's files alone (the
# demo data is written only into a new, empty home).
set -euo pipefail
if [ $# -ne 2 ]; then
  echo "usage: $0 HOME BUILD_DIR" >&2
  exit 2
fi
home=$1
build=$2
root=$(cd "$(dirname "$0")/.." && pwd)

fresh=0
if [ ! -d "$home" ] || [ -z "$(ls -A "$home")" ]; then fresh=1; fi
mkdir -p "$home"
for f in title.hlp screen.HLP menu.hlp lib.hlp CONVERT.HLP search.hlp cursor.hlp peaks.hlp margin.hlp; do
  cp "$root/data/$f" "$home/$f"
done

# tools binary -> DOS name; each is copied when it has been built.
declare -A programs=([tvsetup]=TVSETUP.EXE [tvj2s]=TVJ2S.EXE [tvs2j]=TVS2J.EXE)
for tool in "${!programs[@]}"; do
  if [ -x "$build/tools/$tool" ]; then
    # copy and rename, so that a copy never writes into a running program
    cp "$build/tools/$tool" "$home/${programs[$tool]}.new"
    mv -f "$home/${programs[$tool]}.new" "$home/${programs[$tool]}"
  fi
done

if [ $fresh = 1 ] && [ "${TELVAN_MAKE_HOME_NO_DEMO:-0}" != 1 ] && [ -x "$build/tools/make_demo_data" ]; then
  "$build/tools/make_demo_data" "$home"
fi
