#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Sets up, builds (release preset) and starts Imbrica, on FILE or on the sample picture.
set -euo pipefail
file=""
[ $# -ge 1 ] && file=$(realpath -- "$1")
cd "$(dirname "$0")"
scripts/install-deps.sh
cmake --preset release >/dev/null
cmake --build --preset release
[ -n "$file" ] || file=$(pwd)/resources/sample.jpg
if [ -x build/bin/imbrica ]; then
  exec build/bin/imbrica "$file"
fi
exec build/bin/imbrica-cli info "$file"
