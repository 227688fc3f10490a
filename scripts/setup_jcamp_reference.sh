#!/bin/sh
# Installs the JCAMP-DX reference parser used by the format tests
# (jcampconverter 10.0.2, MIT licence; later versions are not MIT).
# Usage: scripts/setup_jcamp_reference.sh [FOLDER]   (default build/jcamp-reference)
# Then: export TELVAN_JCAMP_REFERENCE=FOLDER
set -eu
folder=${1:-build/jcamp-reference}
here=$(cd "$(dirname "$0")/.." && pwd)
mkdir -p "$folder"
cd "$folder"
if [ ! -f package.json ]; then
  printf '{ "name": "telvan-jcamp-reference", "private": true, "type": "module" }\n' > package.json
fi
if [ ! -f node_modules/jcampconverter/package.json ] ||
   ! grep -q '"version": "10.0.2"' node_modules/jcampconverter/package.json; then
  npm install --no-audit --no-fund --no-save jcampconverter@10.0.2
fi
cp "$here/tests/formats/jcamp_reference.mjs" ./jcamp_reference.mjs
echo "jcamp reference parser ready in $(pwd)"
