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
status=0
report=$(lintian --fail-on error,warning --tag-display-limit 0 "$deb" 2>&1) || status=$?
echo "$report"
if [ "$status" -ne 0 ] || grep -qE '^[EW]: ' <<<"$report"; then
  echo "lintian found errors or warnings, or could not check (status $status)"
  exit 1
fi
echo "lintian: clean"
