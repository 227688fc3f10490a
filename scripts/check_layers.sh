#!/usr/bin/env bash
# Fails when a source file includes a header of a folder above its own.
# The layer order is the one TELVAN_LAYERS states in the top-level
# CMakeLists.txt, bottom first; a file may include headers of its own
# folder and of the folders below it.
set -euo pipefail
root=$(cd "${1:-$(dirname "$0")/..}" && pwd)
cd "$root"
order=$(sed -n 's/^set(TELVAN_LAYERS \(.*\))$/\1/p' CMakeLists.txt)
[ -n "$order" ] || { echo "check_layers: no TELVAN_LAYERS line in CMakeLists.txt" >&2; exit 2; }
declare -A rank
i=0
for folder in $order; do rank[$folder]=$i; i=$((i + 1)); done

status=0
for folder in $order; do
  for file in "$folder"/*.cpp "$folder"/*.h; do
    [ -e "$file" ] || continue
    while IFS= read -r included; do
      dir=${included%/*}
      [ "$dir" != "$included" ] || continue          # a generated header beside the build
      [ -n "${rank[$dir]+set}" ] || continue          # not a layer (tests/, tools/)
      if [ "${rank[$dir]}" -gt "${rank[$folder]}" ]; then
        echo "$file includes $included: $dir is above $folder"
        status=1
      fi
    done < <(sed -n 's/^#include "\([^"]*\)".*/\1/p' "$file")
  done
done
[ $status -eq 0 ] && echo "layers: every include runs downward ($order)"
exit $status
