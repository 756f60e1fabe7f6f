#!/usr/bin/env bash
# The shape tools on a virtual X screen, dragged as a person drags them: a
# click without a drag paints nothing; shift makes the filled rectangle a
# square of the larger half-side doubled (31 right and 10 down give 31 x 31
# pixels); with "edit darw from center" the press point is the centre
# (a drag of 20 right and 10 down paints 41 x 21 pixels); with the grid on
# the press snaps to the nearest grid point; one Undo takes the last shape
# back.
#
#   tests/scripts/display_shapes.sh <program>
#
# Exits 77 (skipped) when Xvfb, xdotool or ImageMagick is missing.
set -euo pipefail
program=$1
name=display-shapes
source "$(dirname "$0")/display_lib.sh"

ink_colour="rgb(10,20,250)"  # the foreground colour of the settings

# Pixels of the foreground colour inside the image, in the rectangle
# (image pixels l t w h) when one is given.
painted() {
  local crop="400x300+$ox+$oy"
  [ $# -eq 4 ] && crop="$3x$4+$((ox + $1))+$((oy + $2))"
  "$convert" "$tmp/shot.ppm" -crop "$crop" +repage -fill black +opaque "$ink_colour" -fill white \
    -opaque "$ink_colour" -format "%[fx:int(mean*w*h+0.5)]" info:
}
expect_painted() {
  local n=$1 what=$2 ok=0
  shift 2
  wait_for_measure eq "$n" painted "$@" || ok=1
  echo "$name: $what: $measured pixels"
  [ "$ok" -eq 0 ] || fail "$what: expected $n"
}
# A drag from image pixel (x0, y0) to (x1, y1) in four steps, with the keys
# given (xdotool names) held down throughout.
shape() {
  local keys=${5:-}
  [ -n "$keys" ] && xdotool keydown "$keys"
  xdotool mousemove $((ox + $1)) $((oy + $2)) mousedown 1
  sleep 0.2
  for s in 1 2 3 4; do
    xdotool mousemove $((ox + $1 + ($3 - $1) * s / 4)) $((oy + $2 + ($4 - $2) * s / 4))
    sleep 0.1
  done
  sleep 0.2
  xdotool mouseup 1
  sleep 0.3
  [ -n "$keys" ] && xdotool keyup "$keys"
  sleep 0.2
}
tool() {
  xdotool mousemove $((ox + 350)) $((oy + 250)) key "$1"
  sleep 0.3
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

start_screen
write_settings 0 - "edit default tool" 14 "edit last tool" 14 "edit last v color" "#0A14FA" \
  "edit tool width" 1 "edit tool height" 1 "edit darw from center" 0 "edit grid active" 0 \
  "edit font antialias" 0
open_marked_white_image "$tmp/white.png" start_on --display "$tmp/white.png"
[ "$mw" -eq 20 ] || fail "the image is not shown at 100 % (marker $mw wide)"
tool r
expect_painted 0 "nothing painted yet"

# A click without a drag paints nothing.
shape 60 60 60 60
expect_painted 0 "a click without a drag"
# Shift: 31 right and 10 down end at the press point + (30, 30).
shape 100 100 131 110 shift
expect_painted 961 "the shifted rectangle is a 31 x 31 square"
expect_painted 961 "the square's place" 100 100 31 31
# Undo takes the square back.
xdotool key ctrl+z
expect_painted 0 "Undo took the square back"
stop_program

# From the centre: (100, 100) to (120, 110) paints (80, 90) to (120, 110).
write_settings 0 - "edit default tool" 14 "edit last tool" 14 "edit last v color" "#0A14FA" \
  "edit tool width" 1 "edit tool height" 1 "edit darw from center" 1 "edit grid active" 0 \
  "edit font antialias" 0
open_marked_white_image "$tmp/white.png" start_on --display "$tmp/white.png"
tool r
shape 100 100 120 110
expect_painted 861 "the rectangle drawn from its centre"
expect_painted 861 "the centred rectangle's place" 80 90 41 21
stop_program

# The grid of 10 x 10: (14, 16) to (36, 33) snap to (10, 20) and (40, 30).
write_settings 0 - "edit default tool" 14 "edit last tool" 14 "edit last v color" "#0A14FA" \
  "edit tool width" 1 "edit tool height" 1 "edit darw from center" 0 "edit grid active" 1 \
  "edit grid x" 10 "edit grid y" 10 "edit font antialias" 0
open_marked_white_image "$tmp/white.png" start_on --display "$tmp/white.png"
tool r
shape 114 116 136 133
expect_painted 341 "the rectangle on the grid"
expect_painted 341 "the grid rectangle's place" 110 120 31 11
grep -q "not available" "$tmp/program.log" && fail "a step said it is not available"
echo "$name: ok"
