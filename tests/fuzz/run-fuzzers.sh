#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs every fuzzer for its share of a time budget: the load path (seeded with the test
# fixtures and large pictures made here), the command line, the writers and the engine.
# A fuzzer that finds a fault fails the run, and its whole log (the full stack trace) and each
# input it kept are printed, the inputs base64-encoded, so a crash seen in CI can be replayed:
#   base64 -d > crash.bin && build-fuzz/fuzz/NAME crash.bin
# The inputs are also kept in $IMBRICA_FUZZ_ARTIFACTS (default build-fuzz/fuzz-artifacts).
#
# Usage: tests/fuzz/run-fuzzers.sh BUILD_DIR [SECONDS]
set -uo pipefail
build=$1
total=${2:-90}
here=$(cd "$(dirname "$0")" && pwd)
source_dir=$(cd "$here/../.." && pwd)
keep=${IMBRICA_FUZZ_ARTIFACTS:-$build/fuzz-artifacts}
mkdir -p "$keep"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# Undefined behaviour is a fault with a stack trace, as a sanitizer report is.
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$here/../lsan.supp:print_suppressions=0}

mkdir -p "$scratch/seeds/load" "$scratch/seeds/command_line"
/usr/bin/python3 "$here/make_seeds.py" "$scratch/seeds/load"
while IFS= read -r line; do
  printf '%b' "$line" > "$scratch/seeds/command_line/$(printf '%s' "$line" | cksum | cut -d' ' -f1)"
done <<'LINES'
info\nin.ppm\n--double\n--crop\n1,1,5,3
render\nin.ppm\nout.png\n--view\nnew-vexel\n--row\n3:100:20\n--row\n9:50:7\n--bins\n4\n--kmeans\n--snap\nupper\n--entropy
render\nin.ppm\n-\n--format\npgm\n--view\nmosaic\n--source\n3\n--aggregate\nmedian\n--block-height\n3
render\nin.ppm\nout.ppm\n--view\nborder\n--source\nvalue\n--all-shifts\n--threshold\n0100
table\nin.ppm\nt.tab\n--row\n1:10:5\n--row\n7:200:128
table\nin.ppm\n-\n--format\ntab
stats\nin.ppm\n--source\n9\n--all-shifts\n--row\n2:30:9\n--json
histogram\nin.ppm\n--source\nhsl-hue\n--double
bins\nin.ppm\n--row\n09\n--bins\n3
info\n--\n-in.ppm
LINES
# Option names and values the command line fuzzer splices in.
dict="$scratch/command_line.dict"
for token in info render bins table stats histogram --help --version -- - --double --crop \
  --view --source --aggregate --block-height --block-width --shift-y --shift-x --threshold \
  --all-shifts --row --bins --snap --kmeans --entropy --format --json rgb attribute mosaic \
  upper lower border new-vexel average min max median decision ppm pgm png tab in.ppm out.png \
  out.ppm out.pgm t.tab value 1:128:64 0,0,3,2 010 0x10 =; do
  printf '"%s"\n' "$token" >> "$dict"
done

run() {  # NAME SECONDS EXTRA-OPTIONS... -- CORPORA...
  local name=$1 seconds=$2
  shift 2
  local options=()
  while [ "$1" != -- ]; do options+=("$1"); shift; done
  shift
  mkdir -p "$scratch/$name/corpus" "$scratch/$name/artifacts"
  echo "== $name, ${seconds}s"
  TMPDIR=$scratch/$name "$build/fuzz/$name" -max_total_time="$seconds" -timeout=20 \
    -rss_limit_mb=4096 -artifact_prefix="$scratch/$name/artifacts/" -print_final_stats=1 \
    "${options[@]}" "$scratch/$name/corpus" "$@" > "$scratch/$name.log" 2>&1
  local status=$?
  local found=("$scratch/$name/artifacts"/*)
  if [ $status -eq 0 ] && [ ! -e "${found[0]}" ]; then
    tail -n 12 "$scratch/$name.log"
    return 0
  fi
  echo "$name FAILED (exit status $status); its whole log:"
  cat "$scratch/$name.log"
  for input in "${found[@]}"; do
    [ -e "$input" ] || continue
    cp "$input" "$keep/$name-$(basename "$input")"
    echo "== $name input $(basename "$input"), $(stat -c %s "$input") bytes, base64:"
    base64 -w 76 "$input"
    echo "== end of $(basename "$input") (kept as $keep/$name-$(basename "$input"))"
  done
  return 1
}

# Shares of the budget: the load path and the command line reach the most code.
share() { echo $(( total * $1 / 100 > 5 ? total * $1 / 100 : 5 )); }
failed=0
run load_fuzzer "$(share 40)" -max_len=1048576 -- "$scratch/seeds/load" "$source_dir/tests/data" || failed=1
run command_line_fuzzer "$(share 25)" -close_fd_mask=3 -dict="$dict" -- "$scratch/seeds/command_line" || failed=1
run writer_fuzzer "$(share 15)" -max_len=65536 -- || failed=1
run engine_fuzzer "$(share 20)" -max_len=65536 -- || failed=1
exit $failed
