#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the Debian package from a finished build, with a test maintainer, and runs lintian on
# it: any error or warning fails. Exits 77 (skipped) where lintian is not installed.
# check-package.sh BUILD_DIR SCRATCH_DIR
set -euo pipefail
build=$1
scratch=$2
command -v lintian >/dev/null || { echo "lintian is not installed"; exit 77; }
rm -rf "$scratch"
mkdir -p "$scratch"
if ! (cd "$build" && cpack -G DEB -B "$scratch" \
        -D CPACK_PACKAGE_CONTACT="Imbrica Packaging Test <imbrica-test@example.org>") \
        >"$scratch/cpack.log" 2>&1; then
  cat "$scratch/cpack.log"
  exit 1
fi
debs=("$scratch"/*.deb)
status=0
for deb in "${debs[@]}"; do
  echo "== $(basename "$deb")"
  dpkg-deb --field "$deb" Package Version Maintainer Depends
  report=$(lintian --fail-on error,warning --display-info --pedantic "$deb" 2>&1) || status=1
  grep -v '^running with root privileges' <<<"$report" || true
done
[ $status -eq 0 ] && echo "lintian: no error or warning"
exit $status
