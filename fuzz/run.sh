#!/usr/bin/env bash
# Runs the fuzz targets of a build made with -DTELVAN_FUZZ=ON:
#   fuzz/run.sh BUILD_DIR SECONDS [TARGET ...]
# Every target (or the ones named, e.g. dx_reader) runs SECONDS on its
# corpus BUILD_DIR/fuzz-corpus/TARGET, seeded from the test data (the shared
# real files, the demo data, the help screens, the script documentation);
# the targets run side by side. Findings are written to
# BUILD_DIR/fuzz-findings/TARGET/; the run fails when any target fails.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "$1" && pwd)
seconds=$2
shift 2
all=(sp_reader dx_reader library_records library_index library_stamp configuration
     text_viewer script_language dos_paths)
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=("${all[@]}")

corpus=$build/fuzz-corpus
seeds=$build/fuzz-seeds
shared=$root/../shared/data
if [ ! -d "$shared" ]; then
  echo "fuzz/run.sh: the shared test data is missing: $shared" >&2
  exit 1
fi

# Seeds, made once per build folder.
if [ ! -f "$seeds/.done" ]; then
  rm -rf "$seeds"
  mkdir -p "$seeds"/{demo,sp_reader,dx_reader,library_records,library_index,library_stamp,configuration,text_viewer,script_language,dos_paths}
  "$build/tools/make_demo_data" "$seeds/demo" >/dev/null
  find "$seeds/demo" -iname '*.sp' -exec cp {} "$seeds/sp_reader/" \;
  find "$seeds/demo" "$shared/jcamp" \( -iname '*.dx' -o -iname '*.jdx' -o -iname '*.jcm' \) \
    -exec sh -c 'cp "$1" "$2/$(basename "$1" | tr " ," "__")"' _ {} "$seeds/dx_reader" \;
  for dlb in "$seeds"/demo/*.DLB; do
    head -c 4096 "$dlb" > "$seeds/library_records/head.dlb"
    head -c 20000 "$dlb" > "$seeds/library_records/longer.dlb"
  done
  # An index of the fixed library's three records and one of nonsense
  # positions; stamps of zero, of a small and of a negative count.
  python3 - "$seeds" <<'PY'
import struct, sys
seeds = sys.argv[1]
def entry(name, position, comment):
    return bytes([1]) + name.encode().ljust(13, b'\0') + struct.pack('<i', position) + b'\0' + bytes([1]) + comment.encode().ljust(21, b'\0')[:21] + b'\0'
open(f'{seeds}/library_index/three', 'wb').write(entry('ACETON', 6, 'ACETONE') + entry('BENZOL', 200, 'BENZENE') + entry('CARBON', 400, 'CARBON'))
open(f'{seeds}/library_index/wild', 'wb').write(entry('X', -5, 'A') + entry('Y', 0x7fffffff, 'B'))
for name, words in {'zero': (0, 0), 'three': (0, 3), 'negative': (0xffff, 0x8000)}.items():
    open(f'{seeds}/library_stamp/{name}', 'wb').write(struct.pack('<HH', *words))
for name, words in {'default': (4400, 200, 25), 'inverted': (200, 4400, 25), 'empty': (1000, 1000, 25),
                    'negative': (0xb4b2, 0x80e3, 0xffff), 'short': (4000, 400)}.items():
    open(f'{seeds}/configuration/{name}', 'wb').write(struct.pack('<' + 'H' * len(words), *words))
paths = ['C:\\SUB\\A.DX', 'c:sub/deep/..\\..\\SUB', 'D:\\LONGFO~1\\X.SP', '..\\..\\..\\etc\\passwd',
         'C:\\SUB\\*.*', 'C:\\CARBON~1.JDX', 'NUL', 'C:\\SUB\\DEEP\\.\\..\\A.DX ', 'Z:\\X', '\\\\\\..\\.']
for i, p in enumerate(paths):
    open(f'{seeds}/dos_paths/{i}', 'w').write(p)
open(f'{seeds}/text_viewer/matches.lst', 'w').write(
    'Matches of ACETONE\r\n\r\n  1  0.912  ACETON  ACETONE, LIQUID FILM\r\n  2  0.455  BENZOL  BENZENE\r\n\x1a')
PY
  cp "$root"/data/*.hlp "$root"/data/*.HLP "$seeds/text_viewer/" 2>/dev/null || true
  cp "$root/docs/scripted-input.md" "$seeds/script_language/"
  printf 'key F1 Esc Shift+F1 0x3B00\ntype hello world\nmove 10 20\nclick 5 5 right\ndclick 1 1\ndrag 0 0 639 479\nwait 2.5\npng x.png\n' \
    > "$seeds/script_language/all_commands"
  touch "$seeds/.done"
fi

status=0
pids=()
for target in "${targets[@]}"; do
  binary=$build/fuzz/fuzz_$target
  if [ ! -x "$binary" ]; then
    echo "fuzz/run.sh: no target $binary" >&2
    status=1
    continue
  fi
  mkdir -p "$corpus/$target" "$build/fuzz-findings/$target"
  (
    cd "$build/fuzz-findings/$target"
    ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
      "$binary" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
      "$corpus/$target" "$seeds/$target" > "$build/fuzz-findings/$target/log.txt" 2>&1
  ) &
  pids+=("$!:$target")
done
for entry in "${pids[@]}"; do
  pid=${entry%%:*}
  target=${entry#*:}
  if wait "$pid"; then
    runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$build/fuzz-findings/$target/log.txt" | grep -o '[0-9]*$' || echo '?')
    echo "fuzz $target: ${runs} runs, no finding"
  else
    echo "fuzz $target: FAILED, see $build/fuzz-findings/$target/log.txt" >&2
    tail -n 40 "$build/fuzz-findings/$target/log.txt" >&2
    status=1
  fi
done
exit $status
