#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Whole-batch throughput: PICTURES photographs of 1920 x 1080 (FFmpeg's test pattern, each
# frame different, as JPEG), `imbrica-cli batch --do table` at --jobs 1 and at one job per core,
# in pictures per second and the speed-up; and, where the Python module is built, the Dask
# runner on a LocalCluster beside the batch in the same run.
#   bench/batch-bench.sh [BUILD_DIR] [PICTURES]
set -euo pipefail
build=${1:-"$(dirname "$0")/../build"}
pictures=${2:-200}
cli="$build/bin/imbrica-cli"
cores=$(nproc)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

ffmpeg -nostdin -v error -f lavfi -i "testsrc2=size=1920x1080:rate=25" -frames:v "$pictures" \
  -q:v 3 "$scratch/corpus-%04d.jpg"
mkdir -p "$scratch/corpus"
mv "$scratch"/corpus-*.jpg "$scratch/corpus/"
options=(--do table --row 3:100:60 --row 9:128:100)

calc() { awk "BEGIN { print $1 }"; }

# Seconds of one run of the command.
seconds() {
  local start end
  start=$(date +%s.%N)
  "$@" >/dev/null 2>&1
  end=$(date +%s.%N)
  calc "$end - $start"
}

one=$(seconds "$cli" batch "${options[@]}" --jobs 1 --out-dir "$scratch/jobs1" "$scratch/corpus")
rm -rf "$scratch/jobs1"
all=$(seconds "$cli" batch "${options[@]}" --jobs "$cores" --out-dir "$scratch/jobsN" "$scratch/corpus")
printf 'batch --do table, %d pictures of 1920 x 1080\n' "$pictures"
printf '  --jobs 1:  %7.2f s  %6.2f pictures/s\n' "$one" "$(calc "$pictures / $one")"
printf '  --jobs %d: %7.2f s  %6.2f pictures/s  speed-up %.2fx\n' "$cores" "$all" \
  "$(calc "$pictures / $all")" "$(calc "$one / $all")"

if [ -d "$build/python" ] && PYTHONPATH="$build/python" /usr/bin/python3 -c \
    'import imbrica.distributed' 2>/dev/null; then
  rm -rf "$scratch/jobsN"
  all=$(seconds "$cli" batch "${options[@]}" --jobs "$cores" --out-dir "$scratch/jobsN" "$scratch/corpus")
  dask=$(seconds env PYTHONPATH="$build/python" /usr/bin/python3 -c "
import glob, sys
from imbrica import distributed
report = distributed.run(sorted(glob.glob('$scratch/corpus/*.jpg')), do='table',
                         out_dir='$scratch/dask', rows=[(3, 100, 60), (9, 128, 100)])
sys.exit(1 if report.failed else 0)")
  printf '  distributed.run, LocalCluster: %7.2f s beside the batch %7.2f s: %.2fx\n' \
    "$dask" "$all" "$(calc "$dask / $all")"
  cmp -s <(cd "$scratch/jobsN" && find . -name '*.tab' -exec md5sum {} + | sort) \
         <(cd "$scratch/dask" && find . -name '*.tab' -exec md5sum {} + | sort) &&
    echo "  the same tables" || echo "  the tables DIFFER"
fi
