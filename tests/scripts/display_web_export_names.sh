#!/usr/bin/env bash
# Save for Web in a real window, for a picture whose name Mac Roman cannot
# hold: the dialog's OK, then the save dialog's Save with the name it
# proposes (in the folder it opens at, the home folder of a first run),
# writes "<the picture's whole name>.jpg", a JPEG of the picture's size
# (ImageMagick), and leaves no sidecar and no file under a short stand-in
# name.
#
#   tests/scripts/display_web_export_names.sh <program>
#
# Exits 77 (skipped) when Xvfb, xdotool or ImageMagick is missing.
set -euo pipefail
program=$1
name=display-web-export-names
source "$(dirname "$0")/display_lib.sh"

pictures="$HOME/pictures"
mkdir -p "$pictures"
base=$'\xe5\x86\x99\xe7\x9c\x9f \xc3\xa9t\xc3\xa9 am Meer'
"$convert" -size 160x120 gradient:"rgb(30,60,200)-rgb(230,200,40)" -type TrueColor "PNG24:$pictures/$base.png"

choose() {
  shot
  cp "$tmp/shot.ppm" "$tmp/before.ppm"
  menu_choose "$@"
  expect_change "${*: -1}"
}

start_screen
start_with_menu_layout --display "$pictures/$base.png"
find_window
wait_for_menu_bar
nap 1

choose File "Save for Web…"
shot
cp "$tmp/shot.ppm" "$tmp/before.ppm"
xdotool key Return
expect_change "OK of the web dialog shows the save dialog"
xdotool key Return
target="$HOME/$base.jpg"
for ((i = 0; i < step_wait * 5; i++)); do
  [ -s "$target" ] && break
  nap 0.2
done
[ -s "$target" ] || fail "Save for Web wrote no file under the picture's name: $(find "$HOME" -name "*.jpg")"
wait_for_reading "$target" '%m %w %h' "JPEG 160 120" || true
kind=$got
[ "$kind" = "JPEG 160 120" ] || fail "the copy is $kind"
echo "$name: the copy is $kind under the picture's whole name"
others=$(find "$HOME" -maxdepth 1 \( -name '._*' -o -name '*#*' -o -name 'tmp unicode*' \) | wc -l)
[ "$others" -eq 0 ] || fail "other files beside the copy: $(ls -a "$HOME")"
echo "$name: no sidecar and no stand-in file"
grep -q "not available" "$tmp/program.log" && fail "a step said it is not available"
echo "$name: ok"
