#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# A batch of PICTURES small pictures killed with SIGKILL halfway through, then resumed: how
# many pictures whose output was already there at the kill the resumed run makes again, and
# how many commands were still running a second after the kill. Each CLI given is measured on
# the same corpus, in turn (an earlier build beside this one, say).
#   bench/batch-kill-bench.sh PICTURES CLI...
set -euo pipefail
pictures=$1
shift
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

ffmpeg -nostdin -v error -f lavfi -i "testsrc2=size=640x480:rate=25" -frames:v "$pictures" \
  -q:v 3 "$scratch/corpus-%04d.jpg"
mkdir -p "$scratch/corpus"
mv "$scratch"/corpus-*.jpg "$scratch/corpus/"
options=(--do table --jobs 4 --progress=lines --row 3:100:60 --row 9:128:100)

for cli in "$@"; do
  out="$scratch/out"
  rm -rf "$out"
  "$cli" batch "${options[@]}" --out-dir "$out" "$scratch/corpus" 2>/dev/null &
  batch=$!
  until [ "$(find "$out" -name '*.tab' 2>/dev/null | wc -l)" -ge $((pictures / 2)) ]; do
    sleep 0.01
  done
  kill -KILL "$batch"
  wait "$batch" 2>/dev/null || true
  there=$(find "$out" -name '*.tab' | wc -l)
  sleep 1
  running=$(pgrep -f -- "$scratch/corpus/" | wc -l || true)
  after=$(find "$out" -name '*.tab' | wc -l)
  resumed=$("$cli" batch "${options[@]}" --out-dir "$out" "$scratch/corpus" 2>&1 | tail -n 1)
  done=${resumed%% done*}
  printf '%s\n  outputs at the kill %d, a second later %d; commands running then %d\n' \
    "$cli" "$there" "$after" "$running"
  printf '  resumed: %s; made again although there at the kill: %d\n' "$resumed" \
    $((done - (pictures - there)))
done
