#!/usr/bin/env bash
# Undo keeps a level for each edit: five different edits chosen from the
# menus in a real window (Rotate Right, Invert Image, Mirror Horizontally,
# Sepia, Blur), then five Control-Z take the picture back to the file it was
# opened from, and five redos (Control-Y and Shift-Control-Z) bring the
# edited picture back. The pictures are saved with Save As and judged by
# ImageMagick against the original and against the edited picture. The
# three saves leave no sidecar file beside the pictures.
#
#   tests/scripts/display_undo.sh <program>
#
# Exits 77 (skipped) when Xvfb, xdotool or ImageMagick is missing.
set -euo pipefail
program=$1
name=display-undo
source "$(dirname "$0")/display_lib.sh"

pictures="$HOME/pictures"
mkdir -p "$pictures"
write_settings 0 - "undo mode" 1
# A picture whose every edit shows: a gradient with a block of its own colour
# off centre, so that the turn and the mirror move it.
"$convert" -size 160x120 gradient:"rgb(30,60,200)-rgb(230,200,40)" -fill "rgb(250,20,20)" \
  -draw "rectangle 10,10 49,39" -type TrueColor "PNG24:$pictures/pic.png"

# Pixels in which two files' pictures differ (ImageMagick).
differ() {
  /usr/bin/compare -metric AE "$1" "$2" null: 2>&1 | awk '{ print int($1) }'
}
# Saves the front picture under the name with File > Save As and waits for
# the file.
save_as() {
  rm -f "$pictures/$1"
  menu_choose File "Save As…"
  expect_change "File > Save As shows the save dialog"
  xdotool key ctrl+a
  nap 0.3
  xdotool type --delay 40 "$1"
  xdotool key Return
  wait_until test -s "$pictures/$1" || fail "Save As wrote no $1"
  wait_for_whole "$pictures/$1" || fail "$1 does not read whole"
  # The dialog gone and the window drawn again.
  settle
}
# Presses the key and waits until the screen changes.
press() {
  shot
  cp "$tmp/shot.ppm" "$tmp/before.ppm"
  xdotool key "$1"
  expect_change "$2"
}
choose() {
  shot
  cp "$tmp/shot.ppm" "$tmp/before.ppm"
  menu_choose "$@"
  expect_change "${*: -1}"
}

start_screen
start_with_menu_layout --display "$pictures/pic.png"
find_window
wait_for_menu_bar
nap 1

choose Image Rotate "Rotate Right"
choose Image Invert "Invert Image"
choose Image Mirror "Mirror Horizontally"
choose Image Colors Sepia
choose Effects "Filter Matrix" Blur
save_as edited.png
[ "$(differ "$pictures/pic.png" "$pictures/edited.png" 2>/dev/null || echo x)" != 0 ] ||
  fail "the edits changed nothing"

for i in 1 2 3 4 5; do
  press ctrl+z "undo $i"
done
save_as back.png
n=$(differ "$pictures/pic.png" "$pictures/back.png")
[ "$n" = 0 ] || fail "after five undos $n pixels differ from the opened file"
echo "$name: five undos give back the opened picture"

for key in ctrl+y ctrl+y ctrl+y shift+ctrl+z shift+ctrl+z; do
  press "$key" "redo with $key"
done
save_as again.png
n=$(differ "$pictures/edited.png" "$pictures/again.png")
[ "$n" = 0 ] || fail "after five redos $n pixels differ from the edited picture"
echo "$name: five redos give back the edited picture"
# Saving ordinary pictures from the window leaves no sidecar beside them.
sidecars=$(find "$pictures" -name '._*' | wc -l)
[ "$sidecars" -eq 0 ] || fail "the saves left $sidecars sidecar files: $(ls -a "$pictures")"
echo "$name: the saves left no sidecar"
grep -q "not available" "$tmp/program.log" && fail "a step said it is not available"
echo "$name: ok"
