#!/usr/bin/env bash
# The command-line mode converts files whose names no 63-byte Mac Roman name
# can hold (Japanese characters, an emoji, a name of 200 bytes) into a
# destination folder with such a name; identify judges what it wrote.
#
#   tests/scripts/command_line_names.sh <program> <repository>
#
# Exits 77 (skipped) when ImageMagick is missing.
set -euo pipefail
program=$1
repo=$2
convert=/usr/bin/convert
identify=/usr/bin/identify
[ -x "$convert" ] && [ -x "$identify" ] || exit 77

tmp=$(mktemp -d "${TMPDIR:-/tmp}/command-line-names.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
export HOME="$tmp/home" XDG_CONFIG_HOME="$tmp/home/.config" XDG_DATA_HOME="$tmp/home/.local/share" \
  XDG_CACHE_HOME="$tmp/home/.cache"
mkdir -p "$HOME" "$tmp/写真"

long=$(printf "x%.0s" $(seq 1 172))日本語の長い名前  # 172 + 24 bytes, 200 with ".jpg"
long_jpg="$long.jpg"
[ "$(printf '%s' "$long_jpg" | wc -c)" -eq 200 ] || { echo "the long name is not 200 bytes" >&2; exit 1; }

cd "$tmp"
"$convert" -size 24x16 gradient:red-blue -quality 95 "日本語.jpg"
"$convert" -size 20x10 xc:green "$long_jpg"
"$convert" -size 9x7 xc:white "📷 camera.jpg"

out=$("$program" -c "$repo/examples/save-as-png.actions" "日本語.jpg" "$long_jpg" "📷 camera.jpg" "写真")
echo "$out"

fail=0
expect() {  # file, expected "format width height"
  local got
  got=$("$identify" -format '%m %w %h' "$1" 2>/dev/null) || got="missing"
  if [ "$got" != "$2" ]; then
    echo "command-line-names: $1: expected '$2', identify says '$got'" >&2
    fail=1
  fi
}
expect "写真/日本語.png" "PNG 24 16"
expect "写真/$long.png" "PNG 20 10"
expect "写真/📷 camera.png" "PNG 9 7"

# The output names the files as they are called.
for line in "destination folder: 写真" "Converting 日本語.jpg" "Converting $long_jpg" "Converting 📷 camera.jpg"; do
  grep -qxF "$line" <<<"$out" || { echo "command-line-names: no line '$line'" >&2; fail=1; }
done
if grep -q '^error' <<<"$out"; then echo "command-line-names: an error line" >&2; fail=1; fi
# Nothing else is left in the folder (no temporary or hidden files).
count=$(find "写真" -mindepth 1 | wc -l)
[ "$count" -eq 3 ] || { echo "command-line-names: $count items in the destination, expected 3" >&2; fail=1; }
exit $fail
