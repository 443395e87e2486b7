#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Counts the #include "folder/..." lines of each top-level folder's files by the folder included.
# Usage: include-matrix.sh [repository root]
cd "${1:-.}" || exit 2
git ls-files '*.cpp' '*.h' | awk -F/ 'NF>1{print $1"\t"$0}' | while IFS="$(printf '\t')" read -r from file; do
  grep -ho '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[^"/]*/' "$file" |
    sed 's/.*"//; s/\///' | while read -r to; do
      [ "$to" != "$from" ] && printf '%s %s\n' "$from" "$to"
    done
done | sort | uniq -c | awk '{printf "%-8s -> %-8s %5d\n", $2, $3, $1}'
