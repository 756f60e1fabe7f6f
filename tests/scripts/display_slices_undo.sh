#!/usr/bin/env bash
# A slice through Image > Mirror > Mirror Vertically and Undo, on a virtual
# X screen: with the slice tool a slice is dragged near the top of a white
# image; the mirror moves its frame to the bottom with the pixels, Undo
# puts it back at the top and Redo moves it down again.
#
#   tests/scripts/display_slices_undo.sh <program>
#
# Exits 77 (skipped) when Xvfb, xdotool or ImageMagick is missing.
set -euo pipefail
program=$1
name=display-slices-undo
source "$(dirname "$0")/display_lib.sh"

mkdir -p "$HOME/pictures"
write_settings 0 - "edit default tool" 1 "edit last tool" 25

start_screen
open_marked_white_image "$HOME/pictures/white.png" start_with_menu_layout "$HOME/pictures/white.png"
[ "$mw" -eq 20 ] || fail "the image is not shown at 100 % (marker $mw wide)"

# The slice frame's dark pixels in the image's top band (rows 25-110) and
# bottom band (rows 190-275), left of the columns the marker reaches
# neither before nor after the mirror.
top_band() { ink $((ox + 30)) $((oy + 25)) $((ox + 390)) $((oy + 110)); }
bottom_band() { ink $((ox + 30)) $((oy + 190)) $((ox + 390)) $((oy + 275)); }
expect_band() {
  local band=$1 op=$2 n=$3 what=$4 ok=0
  wait_for_measure "$op" "$n" "$band" || ok=1
  echo "$name: $what: $measured dark pixels"
  [ "$ok" -eq 0 ] || fail "$what: expected $op $n dark pixels in the $band, got $measured"
}
expect_band top_band eq 0 "no slice yet"

# The slice from image pixel (60, 40) to (260, 90); its link dialog is
# answered with Return.
xdotool mousemove $((ox + 60)) $((oy + 40)) mousedown 1
sleep 0.2
for s in 1 2 3 4; do
  xdotool mousemove $((ox + 60 + 50 * s)) $((oy + 40 + 12 * s + s / 2))
  sleep 0.1
done
sleep 0.2
xdotool mouseup 1
expect_change "the slice's link dialog"
sleep 0.3
xdotool key Return
expect_band top_band ge 200 "the slice's frame near the top"
expect_band bottom_band eq 0 "nothing near the bottom"

menu_choose Image Mirror "Mirror Vertically"
expect_band bottom_band ge 200 "the mirror moved the frame to the bottom"
expect_band top_band eq 0 "and away from the top"

xdotool key ctrl+z
expect_band top_band ge 200 "Undo put the frame back at the top"
expect_band bottom_band eq 0 "and none is left at the bottom"

xdotool key ctrl+y
expect_band bottom_band ge 200 "Redo moved it to the bottom again"
expect_band top_band eq 0 "and away from the top again"
grep -q "not available" "$tmp/program.log" && fail "a step said it is not available"
echo "$name: ok"
