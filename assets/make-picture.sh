#!/usr/bin/env bash
# Renders picture.svg and encodes it as the embedded picture: 199 x 312, baseline JPEG with three
# colour components. Needs librsvg2-bin, imagemagick and libjpeg-turbo-progs.
set -euo pipefail
cd "$(dirname "$0")"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
rsvg-convert -w 199 -h 312 -b '#000000' picture.svg -o "$tmp/picture.png"
convert "$tmp/picture.png" -alpha off -colorspace Gray -type TrueColor "$tmp/picture.ppm"
cjpeg -baseline -quality 90 -sample 1x1 -outfile picture.jpg "$tmp/picture.ppm"
