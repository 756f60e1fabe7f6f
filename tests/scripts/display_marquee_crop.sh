#!/usr/bin/env bash
# The rectangle marquee's double click on a virtual X screen: a selection
# dragged across the image's magenta corner and double-clicked inside crops
# the image to it (a quarter of the corner's pixels remain); with "edit
# disable double click for crop" the same double click keeps the image
# whole.
#
#   tests/scripts/display_marquee_crop.sh <program>
#
# Exits 77 (skipped) when Xvfb, xdotool or ImageMagick is missing.
set -euo pipefail
program=$1
name=display-marquee-crop
source "$(dirname "$0")/display_lib.sh"

drag() {
  xdotool mousemove $((ox + $1)) $((oy + $2)) mousedown 1
  sleep 0.2
  for s in 1 2 3 4; do
    xdotool mousemove $((ox + $1 + ($3 - $1) * s / 4)) $((oy + $2 + ($4 - $2) * s / 4))
    sleep 0.1
  done
  sleep 0.2
  xdotool mouseup 1
  sleep 0.5
}
start_on() {
  "$program" "$@" </dev/null >"$tmp/program.log" 2>&1 &
  app_pid=$!
}
stop_program() {
  kill "$app_pid" 2>/dev/null || true
  wait "$app_pid" 2>/dev/null || true
  app_pid=""
}
# The selection from image pixel (10, 10) to (110, 60) across the corner,
# then a double click inside it.
select_and_double_click() {
  xdotool mousemove $((ox + 350)) $((oy + 250)) key m
  sleep 0.3
  drag 10 10 110 60
  xdotool mousemove $((ox + 60)) $((oy + 40)) sleep 0.2 click --repeat 2 --delay 80 1
  sleep 0.5
}

start_screen
settings=("edit default tool" 3 "edit last tool" 3 "edit show selection frame" 1 "edit show anchor" 0)
write_settings 0 - "${settings[@]}" "edit disable double click for crop" 0
open_marked_white_image "$tmp/white.png" start_on --display "$tmp/white.png"
[ "$mw" -eq 20 ] || fail "the image is not shown at 100 % (marker $mw wide)"
select_and_double_click
# The cropped image holds the corner's 10 x 10 lower-right pixels.
expect "$magenta" eq 100 "the double click cropped the image to the selection"
stop_program

write_settings 0 - "${settings[@]}" "edit disable double click for crop" 1
open_marked_white_image "$tmp/white.png" start_on --display "$tmp/white.png"
select_and_double_click
sleep 1  # (the ants run across some of the corner)
expect "$magenta" ge 350 "with the setting the double click keeps the image whole"
grep -q "not available" "$tmp/program.log" && fail "a step said it is not available"
echo "$name: ok"
