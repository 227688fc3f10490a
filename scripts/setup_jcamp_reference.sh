#!/bin/sh
# Installs the JCAMP-DX reference parser the format tests compare against
# (jcampconverter 10.0.2, MIT licence; later versions are not MIT), exactly
# as tests/reference/package-lock.json pins it.
# Usage: scripts/setup_jcamp_reference.sh [FOLDER]   (default build/jcamp-reference)
# The tests find it in <build>/jcamp-reference, or where TELVAN_JCAMP_REFERENCE says.
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
folder=${1:-$here/build/jcamp-reference}
mkdir -p "$folder"
cd "$folder"
if ! cmp -s "$here/tests/reference/package-lock.json" package-lock.json ||
   [ ! -f node_modules/jcampconverter/package.json ]; then
  cp "$here/tests/reference/package.json" "$here/tests/reference/package-lock.json" .
  npm ci --no-audit --no-fund --loglevel=error
fi
cp "$here/tests/reference/jcamp_reference.mjs" ./jcamp_reference.mjs
echo "jcamp reference parser ready in $(pwd)"
