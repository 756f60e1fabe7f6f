#!/usr/bin/env bash
# Modifier clicks of the tools on a virtual X screen, clicked as a person
# clicks them: the zoom tool's click zooms in and its option-click zooms
# out again; option-click with the pencil picks the colour under the mouse
# as the foreground, which the next stroke paints in; command-click with
# the eyedropper picks the background colour, which Delete then fills a
# selection with.
#
#   tests/scripts/display_tool_clicks.sh <program>
#
# Exits 77 (skipped) when Xvfb, xdotool or ImageMagick is missing.
set -euo pipefail
program=$1
name=display-tool-clicks
source "$(dirname "$0")/display_lib.sh"

start_on() {
  "$program" "$@" </dev/null >"$tmp/program.log" 2>&1 &
  app_pid=$!
}
# Magenta pixels inside the image's 400 x 300 view (the tool box's swatches
# show the picked colours too).
in_image_v() { count_in_v "$magenta" 0 "$ox" "$oy" 400 300; }
expect_in_image() {
  local op=$1 n=$2 what=$3 ok=0
  wait_for_measure "$op" "$n" in_image || ok=1
  echo "$name: $what: $measured pixels"
  [ "$ok" -eq 0 ] || fail "$what: expected $op $n"
}
tool() {
  xdotool mousemove $((ox + 380)) $((oy + 280)) key "$1"
  sleep 0.3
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

start_screen
write_settings 0 - "edit default tool" 9 "edit last tool" 9 "edit last v color" "#0A14FA" \
  "edit last h color" "#FFFFFF" "edit show selection frame" 1 "edit show anchor" 0
open_marked_white_image "$tmp/white.png" start_on --display "$tmp/white.png"
[ "$mw" -eq 20 ] || fail "the image is not shown at 100 % (marker $mw wide)"

# Option-click with the pencil on the corner picks magenta; a stroke of
# 51 pixels then paints in it. The program is held while Option goes down,
# the click comes and Option goes up: it reads all three at once, as a
# loaded machine makes it do, and the click still has Option.
tool b
xdotool mousemove $((ox + 10)) $((oy + 10)) sleep 0.2
kill -STOP "$app_pid"
xdotool keydown alt click 1 keyup alt
nap 0.3
kill -CONT "$app_pid"
sleep 0.5
drag 100 200 150 200
expect_in_image eq 451 "option-click picked the corner's colour for the pencil"

# Command-click with the eyedropper on the corner makes magenta the
# background; Delete fills a 30 x 20 selection with it.
tool i
xdotool mousemove $((ox + 5)) $((oy + 5)) sleep 0.2 keydown ctrl click 1 keyup ctrl
sleep 0.5
tool m
drag 200 100 230 120
xdotool key Delete
sleep 0.5
xdotool key Escape
expect_in_image eq 1051 "command-click picked the background colour"

# The zoom tool: a click on the corner zooms in (the corner, the stroke and
# the filled selection show more pixels), an option-click zooms out again to
# the same 1051.
tool z
xdotool mousemove $((ox + 10)) $((oy + 10)) sleep 0.2 click 1
expect_in_image ge 1200 "the zoom tool's click zoomed in"
xdotool mousemove $((ox + 10)) $((oy + 10)) sleep 0.2 keydown alt click 1 keyup alt
expect_in_image eq 1051 "option-click with the zoom tool zoomed out again"
grep -q "not available" "$tmp/program.log" && fail "a step said it is not available"
echo "$name: ok"
