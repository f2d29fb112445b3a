#!/usr/bin/env bash
# Renders icon.svg into the icon sizes the window and the hicolor theme carry (32-bit RGBA PNGs).
# Needs librsvg2-bin.
set -euo pipefail
cd "$(dirname "$0")"
mkdir -p icons
for size in 128 96 72 64 48 32 24 16; do
  rsvg-convert -w "$size" -h "$size" icon.svg -o "icons/tarvello-$size.png"
done
