#!/usr/bin/env bash
# Builds the Debian package and has lintian check it: no error, no warning.
set -euo pipefail
build=$1
command -v lintian >/dev/null || { echo "SKIPPED: lintian is not installed"; exit 77; }
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
(cd "$build" && cpack -G DEB -B "$out" >/dev/null)
deb=$(ls "$out"/*.deb)
dpkg-deb --info "$deb" | sed -n '/Description/,$p'
report=$(lintian --tag-display-limit 0 "$deb" 2>&1 || true)
echo "$report"
if grep -qE '^[EW]: ' <<<"$report"; then
  echo "lintian found errors or warnings"
  exit 1
fi
echo "lintian: clean"
