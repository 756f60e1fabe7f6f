#!/usr/bin/env bash
# Rectangle selections at the image's edges on a virtual X screen, filled
# with the background colour by Delete so that the screen shows them: a
# drag past the right edge stops at the edge (the columns up to the last
# one are selected, nothing beyond), and Undo takes the fill back.
#
#   tests/scripts/display_marquee_edges.sh <program>
#
# Exits 77 (skipped) when Xvfb, xdotool or ImageMagick is missing.
set -euo pipefail
program=$1
name=display-marquee-edges
source "$(dirname "$0")/display_lib.sh"

start_on() {
  "$program" "$@" </dev/null >"$tmp/program.log" 2>&1 &
  app_pid=$!
}
fill_colour="rgb(30,200,40)"  # the background colour of the settings
# Pixels of the background colour inside the image's 400 x 300 view, and on
# the screen right of it (where nothing may be filled).
in_image_v() { count_in_v "$fill_colour" 0 "$ox" "$oy" 400 300; }
right_of_image_v() { count_in_v "$fill_colour" 0 $((ox + 400)) "$oy" 30 300; }
expect_in() {
  local where=$1 op=$2 n=$3 what=$4 ok=0
  wait_for_measure "$op" "$n" "$where" || ok=1
  echo "$name: $what: $measured pixels"
  [ "$ok" -eq 0 ] || fail "$what: expected $op $n"
}
drag() {
  xdotool mousemove $((ox + $1)) $((oy + $2)) mousedown 1
  sleep 0.2
  for s in 1 2 3 4; do
    xdotool mousemove $((ox + $1 + ($3 - $1) * s / 4)) $((oy + $2 + ($4 - $2) * s / 4))
    sleep 0.1
  done
  sleep 0.3
  xdotool mouseup 1
  sleep 0.4
}

start_screen
write_settings 0 - "edit default tool" 3 "edit last tool" 3 "edit last h color" "#1EC828" \
  "edit show selection frame" 1 "edit show anchor" 0
open_marked_white_image "$tmp/white.png" start_on --display "$tmp/white.png"
[ "$mw" -eq 20 ] || fail "the image is not shown at 100 % (marker $mw wide)"
xdotool mousemove $((ox + 200)) $((oy + 250)) key m
sleep 0.3

# From (350, 100) to 30 pixels beyond the right edge: columns 350 to 399.
drag 350 100 430 130
xdotool key Delete
sleep 0.4
xdotool key Escape
expect_in in_image eq $((50 * 30)) "the drag past the right edge stopped at the edge"
expect_in right_of_image eq 0 "nothing beyond the image"
xdotool key ctrl+z
expect_in in_image eq 0 "Undo took the fill back"

grep -q "not available" "$tmp/program.log" && fail "a step said it is not available"
echo "$name: ok"
