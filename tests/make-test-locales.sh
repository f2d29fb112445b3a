#!/usr/bin/env bash
# Compiles the locales the tests read into a private folder (no root, no system change):
# real glibc locales (some in legacy character sets as well), and en_PF, an en_US whose time
# format puts the designator first.
set -u
dir=$1
mkdir -p "$dir"
locales=(en_US de_DE fi_FI zh_CN ko_KR ta_IN as_IN gd_GB)
# Character sets other than UTF-8: locale and character set.
legacy=(de_DE:ISO-8859-1 el_GR:ISO-8859-7 ar_EG:ISO-8859-6 zh_HK:BIG5-HKSCS)
for name in "${locales[@]}"; do
  [ -d "$dir/$name.UTF-8" ] || localedef -c -i "$name" -f UTF-8 "$dir/$name.UTF-8" >/dev/null 2>&1 &
done
for pair in "${legacy[@]}"; do
  name=${pair%%:*} set=${pair#*:}
  [ -d "$dir/$name.$set" ] || localedef -c -i "$name" -f "$set" "$dir/$name.$set" >/dev/null 2>&1 &
done
if [ ! -d "$dir/en_PF.UTF-8" ]; then
  src="$dir/en_PF.src"
  {
    printf 'comment_char %%\nescape_char /\n\n'
    for c in LC_IDENTIFICATION LC_CTYPE LC_COLLATE LC_MONETARY LC_NUMERIC LC_MESSAGES LC_PAPER \
             LC_NAME LC_ADDRESS LC_TELEPHONE LC_MEASUREMENT; do
      printf '%s\ncopy "en_US"\nEND %s\n\n' "$c" "$c"
    done
    sed -n '/^LC_TIME/,/^END LC_TIME/p' /usr/share/i18n/locales/en_US |
      sed -E 's/^t_fmt[[:space:]].*/t_fmt "%p %I:%M:%S"/'
  } > "$src"
  localedef -c -i "$src" -f UTF-8 "$dir/en_PF.UTF-8" >/dev/null 2>&1 &
fi
wait
# localedef exits 1 for warnings; what counts is that every locale is there.
for name in "${locales[@]}" en_PF; do [ -d "$dir/$name.UTF-8" ] || exit 1; done
for pair in "${legacy[@]}"; do [ -d "$dir/${pair%%:*}.${pair#*:}" ] || exit 1; done
