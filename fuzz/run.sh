#!/usr/bin/env bash
# Runs the fuzz targets of a build made with -DTELVAN_FUZZ=ON:
#   fuzz/run.sh BUILD_DIR SECONDS [TARGET[:N] ...]
# Every target (or the ones named, e.g. dx_reader, or dx_reader:4 for four
# processes on it) runs SECONDS on its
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
# The print-file viewer's target is built where the viewer is in the tree.
[ ! -x "$build/fuzz/fuzz_pcl_view" ] || all+=(pcl_view)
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
  mkdir -p "$seeds"/{demo,sp_reader,dx_reader,library_records,library_index,library_stamp,configuration,text_viewer,script_language,dos_paths,pcl_view}
  "$build/tools/make_demo_data" "$seeds/demo" >/dev/null
  find "$seeds/demo" -iname '*.sp' -exec cp {} "$seeds/sp_reader/" \;
  find "$seeds/demo" "$shared/jcamp" \( -iname '*.dx' -o -iname '*.jdx' -o -iname '*.jcm' \) \
    -exec sh -c 'cp "$1" "$2/$(basename "$1" | tr " ," "__")"' _ {} "$seeds/dx_reader" \;
  for dlb in "$seeds"/demo/*.DLB; do
    head -c 4096 "$dlb" > "$seeds/library_records/head.dlb"
    head -c 20000 "$dlb" > "$seeds/library_records/longer.dlb"
  done
  # An index of the fixed library's three records and one of nonsense
  # positions; stamps of a zero, a small and a negative count; words of
  # good, inverted, empty, corrupt and short configurations; paths.
  bytes() { printf "$(printf '\\x%02x' "$@")"; }
  le16() { bytes $(($1 & 255)) $((($1 >> 8) & 255)); }
  le32() { bytes $(($1 & 255)) $((($1 >> 8) & 255)) $((($1 >> 16) & 255)) $((($1 >> 24) & 255)); }
  padded() { printf '%s' "$1"; head -c $(($2 - ${#1})) /dev/zero; }
  entry() { bytes 1; padded "$1" 13; le32 "$2"; bytes 0 1; padded "$3" 21; bytes 0; }
  { entry ACETON 6 ACETONE; entry BENZOL 200 BENZENE; entry CARBON 400 CARBON; } > "$seeds/library_index/three"
  { entry X -5 A; entry Y 2147483647 B; } > "$seeds/library_index/wild"
  { le16 0; le16 0; } > "$seeds/library_stamp/zero"
  { le16 0; le16 3; } > "$seeds/library_stamp/three"
  { le16 65535; le16 32768; } > "$seeds/library_stamp/negative"
  { le16 4400; le16 200; le16 25; } > "$seeds/configuration/default"
  { le16 200; le16 4400; le16 25; } > "$seeds/configuration/inverted"
  { le16 1000; le16 1000; le16 25; } > "$seeds/configuration/empty"
  { le16 46258; le16 33507; le16 65535; } > "$seeds/configuration/corrupt"
  { le16 4000; le16 400; } > "$seeds/configuration/short"
  n=0
  for p in 'C:\SUB\A.DX' 'c:sub/deep/..\..\SUB' 'D:\LONGFO~1\X.SP' '..\..\..\etc\passwd' 'C:\SUB\*.*' \
           'C:\CARBON~1.JDX' 'NUL' 'C:\SUB\DEEP\.\..\A.DX ' 'Z:\X' '\\\..\.'; do
    printf '%s' "$p" > "$seeds/dos_paths/$n"
    n=$((n + 1))
  done
  printf 'Matches of ACETONE\r\n\r\n  1  0.912  ACETON  ACETONE, LIQUID FILM\r\n  2  0.455  BENZOL  BENZENE\r\n\032' \
    > "$seeds/text_viewer/matches.lst"
  cp "$root"/data/*.hlp "$root"/data/*.HLP "$seeds/text_viewer/" 2>/dev/null || true
  cp "$root/docs/scripted-input.md" "$seeds/script_language/"
  printf 'key F1 Esc Shift+F1 0x3B00\ntype hello world\nmove 10 20\nclick 5 5 right\ndclick 1 1\ndrag 0 0 639 479\nwait 2.5\npng x.png\n' \
    > "$seeds/script_language/all_commands"
  touch "$seeds/.done"
fi
# PCL: a reset, raster rows plain and run-length coded, text, a form feed
# (made apart: the viewer's target came later than the others' seeds).
if [ ! -f "$seeds/pcl_view/page" ]; then
  mkdir -p "$seeds/pcl_view"
  printf '\033E\033*t150R\033*r1A\033*b0M\033*b4WABCD\033*b2M\033*b4W\003\377\001\000\033*rB\033&a100h200VHello\014\033E' \
    > "$seeds/pcl_view/page"
fi
# Numbers far beyond the page and any count (they once overflowed).
[ -f "$seeds/pcl_view/far" ] ||
  printf '\033*p99999999999999999999999X\033*p-9999999999999Y\033*r1A\033*b4WABCD\033&a9999999999HX\033*b99999999999999999999M' \
    > "$seeds/pcl_view/far"

# The targets' scratch home folders live in memory where the host has it:
# every input is written as a file and read back through the DOS layer.
if [ -z "${TMPDIR:-}" ] && [ -d /dev/shm ] && [ -w /dev/shm ]; then export TMPDIR=/dev/shm; fi

status=0
pids=()
for spec in "${targets[@]}"; do
  # TARGET or TARGET:N, N processes side by side on the one corpus (each
  # takes up what the others add); their executions are summed.
  target=${spec%%:*}
  workers=1
  [ "$spec" = "$target" ] || workers=${spec#*:}
  binary=$build/fuzz/fuzz_$target
  if [ ! -x "$binary" ]; then
    echo "fuzz/run.sh: no target $binary" >&2
    status=1
    continue
  fi
  findings=$build/fuzz-findings/$target
  options=()
  # The real JCAMP-DX seeds run to 135 KB; inputs of 32 KB still cross the
  # reader's 2 KB buffer many times over and run half again as fast.
  [ "$target" != dx_reader ] || options+=(-max_len=32768)
  mkdir -p "$corpus/$target" "$seeds/$target" "$findings"
  rm -f "$findings"/log*.txt
  for worker in $(seq 1 "$workers"); do
    (
      cd "$findings"
      ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
        "$binary" -max_total_time="$seconds" -timeout=60 -rss_limit_mb=2048 -print_final_stats=1 \
        ${options[@]+"${options[@]}"} "$corpus/$target" "$seeds/$target" > "$findings/log-$worker.txt" 2>&1
    ) &
    pids+=("$!:$target:$worker")
  done
done
declare -A runs failed
for entry in "${pids[@]}"; do
  pid=${entry%%:*}
  rest=${entry#*:}
  target=${rest%%:*}
  worker=${rest#*:}
  log=$build/fuzz-findings/$target/log-$worker.txt
  if wait "$pid"; then
    n=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' || echo 0)
    runs[$target]=$(( ${runs[$target]:-0} + n ))
  else
    echo "fuzz $target: FAILED, see $log" >&2
    tail -n 40 "$log" >&2
    failed[$target]=1
    status=1
  fi
done
for spec in "${targets[@]}"; do
  target=${spec%%:*}
  [ -z "${failed[$target]:-}" ] || continue
  [ -n "${runs[$target]:-}" ] || continue
  echo "fuzz $target: ${runs[$target]} runs, no finding"
done
exit $status
