#!/usr/bin/env bash
# Compiles the locales the settings tests read into a private folder (no root, no system change).
set -u
dir=$1
mkdir -p "$dir"
for name in en_US de_DE fi_FI zh_CN ko_KR; do
  [ -d "$dir/$name.UTF-8" ] || localedef -c -i "$name" -f UTF-8 "$dir/$name.UTF-8" >/dev/null 2>&1 &
done
wait
# localedef exits 1 for warnings; what counts is that every locale is there.
for name in en_US de_DE fi_FI zh_CN ko_KR; do [ -d "$dir/$name.UTF-8" ] || exit 1; done
