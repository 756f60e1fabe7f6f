#!/usr/bin/env bash
# The pencil on a virtual X screen, used as a person uses it: a click
# without moving draws one dot; with shift held at the press, a stroke that
# first goes 5 right and 2 down stays on the press row for the rest of the
# stroke, however far down the mouse then goes; without shift the same
# stroke leaves the row.
#
#   tests/scripts/display_pencil.sh <program>
#
# Exits 77 (skipped) when Xvfb, xdotool or ImageMagick is missing.
set -euo pipefail
program=$1
name=display-pencil
source "$(dirname "$0")/display_lib.sh"

ink_colour="rgb(10,20,250)"  # the foreground colour of the settings

# Pixels of the foreground colour in the image rectangle l t w h.
painted() {
  "$convert" "$tmp/shot.ppm" -crop "$3x$4+$((ox + $1))+$((oy + $2))" +repage -fill black +opaque "$ink_colour" \
    -fill white -opaque "$ink_colour" -format "%[fx:int(mean*w*h+0.5)]" info:
}
expect_painted() {
  local op=$1 n=$2 what=$3 ok=0
  shift 3
  wait_for_measure "$op" "$n" painted "$@" || ok=1
  echo "$name: $what: $measured pixels"
  [ "$ok" -eq 0 ] || fail "$what: expected $op $n"
}
# A stroke through the image points given (x y pairs), with the key given
# (or "-") held from before the press to after the release.
stroke() {
  local keys=$1
  shift
  [ "$keys" != - ] && xdotool keydown "$keys"
  xdotool mousemove $((ox + $1)) $((oy + $2)) sleep 0.1 mousedown 1
  # The press has drawn its dot before the mouse moves on, and each move
  # has drawn its piece before the next (the tool follows where the mouse
  # is, not each event: a busy machine must not skip the first direction).
  shot
  wait_for_measure ge 1 painted "$1" "$2" 1 1 || true
  shift 2
  while [ $# -ge 2 ]; do
    cp "$tmp/shot.ppm" "$tmp/before.ppm"
    xdotool mousemove $((ox + $1)) $((oy + $2))
    local end=$((SECONDS + step_wait))
    while [ "$SECONDS" -lt "$end" ]; do
      shot
      same_pictures "$tmp/before.ppm" "$tmp/shot.ppm" || break
      nap 0.1
    done
    shift 2
  done
  sleep 0.2
  xdotool mouseup 1
  sleep 0.3
  [ "$keys" != - ] && xdotool keyup "$keys"
  sleep 0.2
}
start_on() {
  "$program" "$@" </dev/null >"$tmp/program.log" 2>&1 &
  app_pid=$!
}

start_screen
write_settings 0 - "edit default tool" 9 "edit last tool" 9 "edit last v color" "#0A14FA"
open_marked_white_image "$tmp/white.png" start_on --display "$tmp/white.png"
[ "$mw" -eq 20 ] || fail "the image is not shown at 100 % (marker $mw wide)"
xdotool mousemove $((ox + 350)) $((oy + 250)) key b
sleep 0.3
expect_painted eq 0 "nothing painted yet" 0 0 400 300

# A click: one dot.
stroke - 60 60
expect_painted eq 1 "a click draws one dot" 0 0 400 300
expect_painted eq 1 "the dot's place" 60 60 1 1
# Shift: 5 right and 2 down first, then far down and on to the right: the
# stroke keeps to row 100, from x 100 to 160.
stroke shift 100 100 105 102 110 140 130 200 160 260
expect_painted eq 61 "the shifted stroke stays on its row" 0 100 400 1
expect_painted eq 62 "nothing beside the row and the dot" 0 0 400 300
# Without shift the same stroke goes down with the mouse.
stroke - 200 100 205 102 210 140 230 200 260 260
expect_painted ge 150 "the free stroke follows the mouse down" 190 101 80 170
grep -q "not available" "$tmp/program.log" && fail "a step said it is not available"
echo "$name: ok"
