#!/usr/bin/env bash
# Screenshot of the running clock under a private Xvfb.
#   tools/screenshot.sh [OUT.png] [TIME] [DPI]
# TIME like "2026-12-18 10:47:23" starts the wall clock there (libfaketime), so the picture shows
# a chosen time; DPI (192 for a desktop at 200 %) is the Xft.dpi the desktop would set.
set -euo pipefail
out=${1:-docs/screenshot.png}
when=${2:-}
dpi=${3:-96}
scale=$((dpi / 96))
binary=${TARVELLO:-build/app/tarvello}
exec 3>&1
# No reset when the last client goes: the resources set below must stay for the clock.
Xvfb -displayfd 4 -screen 0 2048x1536x24 -nolisten tcp -noreset 4>/tmp/tarvello-shot-display.$$ >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null' EXIT
for _ in $(seq 50); do [ -s /tmp/tarvello-shot-display.$$ ] && break; sleep 0.1; done
display=":$(cat /tmp/tarvello-shot-display.$$)"
rm -f /tmp/tarvello-shot-display.$$
[ "$dpi" = 96 ] || echo "Xft.dpi: $dpi" | DISPLAY="$display" xrdb -nocpp -merge
# No session bus: one started for this display would outlive the picture.
env=(DISPLAY="$display" QT_QPA_PLATFORM=xcb DBUS_SESSION_BUS_ADDRESS=unix:path=/dev/null/no-bus)
if [ -n "$when" ]; then
  env+=(LD_PRELOAD="/usr/lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH)/faketime/libfaketime.so.1" FAKETIME="@$when"
        FAKETIME_DONT_FAKE_MONOTONIC=1)
fi
env "${env[@]}" "$binary" 2>/dev/null &
clock=$!
trap 'kill $clock $xvfb 2>/dev/null' EXIT
sleep 2
DISPLAY="$display" import -window root \
  -crop "$((489 * scale))x$((377 * scale))+$((381 * scale))+$((208 * scale))" +repage "$out"
echo "wrote $out"
