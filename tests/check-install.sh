#!/usr/bin/env bash
# Installs into a private prefix and checks what the desktop reads: the entry, the metadata, the icons.
set -euo pipefail
build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null
test -x "$prefix/bin/tarvello"
zcat "$prefix/share/man/man1/tarvello.1.gz" | grep -q "^.TH TARVELLO 1"
test -f "$prefix/share/doc/tarvello/copyright"
desktop-file-validate "$prefix/share/applications/tarvello.desktop"
appstreamcli validate --no-net "$prefix"/share/metainfo/*.metainfo.xml >/dev/null
for size in 128 96 72 64 48 32 24 16; do
  icon="$prefix/share/icons/hicolor/${size}x${size}/apps/tarvello.png"
  [ "$(identify -format "%w %h %[channels]" "$icon" | cut -d" " -f1-3)" = "$size $size srgba" ] ||
    { echo "wrong icon: $icon: $(identify -format '%w %h %[channels]' "$icon")"; exit 1; }
done
echo "install layout ok"
