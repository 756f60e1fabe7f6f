#!/usr/bin/env bash
# The polygon tool on a virtual X screen, clicked as a person clicks it:
# Return after two points makes no selection; after three it selects the
# triangle, which Delete then clears to the background colour; a vertex
# grabbed 3 pixels right of and below it is dragged to a new place before
# Return, and the triangle selected follows it.
#
#   tests/scripts/display_polygon.sh <program>
#
# Exits 77 (skipped) when Xvfb, xdotool or ImageMagick is missing.
set -euo pipefail
program=$1
name=display-polygon
source "$(dirname "$0")/display_lib.sh"

fill_colour="rgb(10,20,250)"  # the background colour of the settings

# Pixels of the background colour inside the image.
cleared() {
  "$convert" "$tmp/shot.ppm" -crop "400x300+$ox+$oy" +repage -fill black +opaque "$fill_colour" -fill white \
    -opaque "$fill_colour" -format "%[fx:int(mean*w*h+0.5)]" info:
}
expect_cleared() {
  local op=$1 n=$2 what=$3 ok=0
  wait_for_measure "$op" "$n" cleared || ok=1
  echo "$name: $what: $measured pixels"
  [ "$ok" -eq 0 ] || fail "$what: expected $op $n"
}
click_at() {
  xdotool mousemove $((ox + $1)) $((oy + $2)) sleep 0.1 click 1
  sleep 0.4
}
drag() {
  xdotool mousemove $((ox + $1)) $((oy + $2)) mousedown 1
  sleep 0.2
  for s in 1 2 3 4; do
    xdotool mousemove $((ox + $1 + ($3 - $1) * s / 4)) $((oy + $2 + ($4 - $2) * s / 4))
    sleep 0.1
  done
  sleep 0.2
  xdotool mouseup 1
  sleep 0.4
}
key() {
  xdotool key "$1"
  sleep 0.4
}
start_on() {
  "$program" "$@" </dev/null >"$tmp/program.log" 2>&1 &
  app_pid=$!
}

start_screen
write_settings 0 - "edit default tool" 6 "edit last tool" 6 "edit last h color" "#0A14FA"
open_marked_white_image "$tmp/white.png" start_on --display "$tmp/white.png"
[ "$mw" -eq 20 ] || fail "the image is not shown at 100 % (marker $mw wide)"
xdotool mousemove $((ox + 350)) $((oy + 250)) key p
sleep 0.3

# Two points: Return selects nothing, so Delete clears nothing.
click_at 100 60
click_at 220 60
key Return
key Delete
expect_cleared eq 0 "Return after two points made no selection"
# The third point: Return selects the right-angled triangle of legs 120,
# Delete clears it (about 120 x 120 / 2 pixels).
click_at 100 180
key Return
key Delete
expect_cleared near 7260 "the triangle of three points was selected and cleared"
key ctrl+z
key Escape
expect_cleared eq 0 "Undo put the triangle's pixels back"

# A new polygon, its third vertex grabbed 3 pixels right of and below it
# and dragged 40 pixels down: the triangle's legs become 120 and 160.
xdotool mousemove $((ox + 350)) $((oy + 250)) key v
sleep 0.3
xdotool key p
sleep 0.3
click_at 100 60
click_at 220 60
click_at 100 180
drag 103 183 100 220
key Return
key Delete
expect_cleared near 9680 "the triangle follows its dragged vertex"
grep -q "not available" "$tmp/program.log" && fail "a step said it is not available"
echo "$name: ok"
