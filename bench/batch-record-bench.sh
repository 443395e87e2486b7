#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# What keeping the record of finished pictures costs a whole batch: PICTURES tiny pictures
# (where starting the commands is all the work), `batch --do stats` with each CLI given in turn,
# ROUNDS times, so that an earlier build's figure stands beside this one's in the same run; the
# seconds of each run and the system calls the batch itself made on its manifest and journal.
#   bench/batch-record-bench.sh PICTURES ROUNDS CLI...
set -euo pipefail
pictures=$1
rounds=$2
shift 2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/corpus"
for i in $(seq 1 "$pictures"); do
  printf 'P6\n4 3\n255\n%012d%012d%012d' "$i" "$i" "$i" >"$scratch/corpus/p$i.ppm"
done

for round in $(seq 1 "$rounds"); do
  for cli in "$@"; do
    rm -rf "$scratch/out"
    start=$(date +%s.%N)
    "$cli" batch --do stats --source 3 --progress=lines --out-dir "$scratch/out" \
      "$scratch/corpus" 2>/dev/null
    end=$(date +%s.%N)
    printf 'round %d  %-50s %6.2f s\n' "$round" "$cli" "$(awk "BEGIN { print $end - $start }")"
  done
done
if command -v strace >/dev/null; then
  for cli in "$@"; do
    rm -rf "$scratch/out"
    strace -qq -e trace=openat,write,rename,unlink,fsync,fdatasync -o "$scratch/trace" \
      "$cli" batch --do stats --source 3 --progress=lines --out-dir "$scratch/out" \
      "$scratch/corpus" 2>/dev/null
    saves=$(grep -c 'rename(.*imbrica-batch.json' "$scratch/trace" || true)
    journal=$(grep -c 'openat(.*imbrica-batch.json-journal' "$scratch/trace" || true)
    printf '%-50s whole manifest saves %d, journal appends %d\n' "$cli" "$saves" "$journal"
  done
fi
