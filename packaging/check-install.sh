#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the build into a scratch DESTDIR and checks the layout and the desktop files:
# check-install.sh BUILD_DIR SCRATCH_DIR
set -euo pipefail
build=$1
root=$2
rm -rf "$root"
DESTDIR="$root" cmake --install "$build" --prefix /usr >/dev/null

status=0
expect() {
  if [ ! -e "$root/usr/$1" ]; then
    echo "missing: /usr/$1"
    status=1
  fi
}
id=org.imbrica.Imbrica
expect bin/imbrica-cli
expect share/man/man1/imbrica-cli.1.gz
expect share/doc/imbrica/copyright
expect share/doc/imbrica/rules.md
if [ -e "$build/bin/imbrica" ]; then
  expect bin/imbrica
  expect share/applications/$id.desktop
  expect share/metainfo/$id.metainfo.xml
  expect share/mime/packages/$id.xml
  expect share/man/man1/imbrica.1.gz
  expect share/icons/hicolor/scalable/apps/$id.svg
  for size in 16 22 24 32 48 64 128 256; do
    expect share/icons/hicolor/${size}x${size}/apps/$id.png
  done
  desktop-file-validate "$root/usr/share/applications/$id.desktop" || status=1
  appstreamcli validate --no-net --pedantic "$root/usr/share/metainfo/$id.metainfo.xml" \
    >/dev/null || { appstreamcli validate --no-net "$root/usr/share/metainfo/$id.metainfo.xml"; status=1; }
  grep -q '^Exec=imbrica %f$' "$root/usr/share/applications/$id.desktop" || { echo "Exec line"; status=1; }
  # The MIME types are filled in from the loader's list when the program is built.
  grep -q '^MimeType=image/jpeg;.*;image/heic;image/heif;image/avif;.*;video/webm;$' \
    "$root/usr/share/applications/$id.desktop" || { echo "MimeType line"; status=1; }
  for type in image/heic image/heif image/avif video/webm; do
    grep -q "<mediatype>$type</mediatype>" "$root/usr/share/metainfo/$id.metainfo.xml" ||
      { echo "metainfo media type $type"; status=1; }
  done
fi
module=$(ls "$build"/python/imbrica.*.so 2>/dev/null | head -n 1 || true)
if [ -n "$module" ]; then
  expect lib/python3/dist-packages/$(basename "$module")
  PYTHONPATH="$root/usr/lib/python3/dist-packages" /usr/bin/python3 -c 'import imbrica' ||
    { echo "installed imbrica module does not import"; status=1; }
fi
for program in imbrica-cli imbrica; do
  [ -e "$root/usr/bin/$program" ] || continue
  "$root/usr/bin/$program" --version | grep -q '^License: GPL-3.0-or-later' ||
    { echo "installed $program does not run or does not name its licence"; status=1; }
done
unexpected=$(cd "$root" && find . -type f | grep -v -E '^\./usr/(bin|lib/python3/dist-packages|share/(applications|metainfo|mime/packages|man/man1|icons/hicolor|doc/imbrica))/' || true)
if [ -n "$unexpected" ]; then
  echo "unexpected files: $unexpected"
  status=1
fi
[ $status -eq 0 ] && echo "install layout ok"
exit $status
