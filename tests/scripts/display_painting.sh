#!/usr/bin/env bash
# The painting tools on a virtual X screen: on a white image the pencil, the
# line and the filled rectangle are dragged with the mouse, each showing
# exactly its pixels in the foreground colour; Undo takes the rectangle back
# and the eraser clears the part of the pencil's stroke it passes over.
#
#   tests/scripts/display_painting.sh <program>
#
# Exits 77 (skipped) when Xvfb, xdotool or ImageMagick is missing.
set -euo pipefail
program=$1
name=display-painting
source "$(dirname "$0")/display_lib.sh"

ink_colour="rgb(10,20,250)"  # the foreground colour of the settings
write_settings 0 - "edit default tool" 1 "edit last tool" 9 "edit last v color" "#0A14FA" \
  "edit tool width" 3 "edit tool height" 3 "edit use screen resolution for eraser" 0

# Pixels of the foreground colour inside the image (the tool box's swatches
# show it too).
painted() {
  "$convert" "$tmp/shot.ppm" -crop "400x300+$ox+$oy" +repage -fill black +opaque "$ink_colour" -fill white \
    -opaque "$ink_colour" -format "%[fx:int(mean*w*h+0.5)]" info:
}
# Waits until the image shows n painted pixels.
expect_painted() {
  local ok=0
  wait_for_measure eq "$1" painted || ok=1
  echo "$name: $2: $measured pixels"
  [ "$ok" -eq 0 ] || fail "$2: expected $1"
}

start_screen
start_on() {
  "$program" "$@" </dev/null >"$tmp/program.log" 2>&1 &
  app_pid=$!
}
open_marked_white_image "$tmp/white.png" start_on --display "$tmp/white.png"
[ "$mw" -eq 20 ] || fail "the image is not shown at 100 % (marker $mw wide)"
expect_painted 0 "nothing painted yet"

# A drag from image pixel (x0, y0) to (x1, y1) in four steps.
paint() {
  xdotool mousemove $((ox + $1)) $((oy + $2)) mousedown 1
  sleep 0.2
  for s in 1 2 3 4; do
    xdotool mousemove $((ox + $1 + ($3 - $1) * s / 4)) $((oy + $2 + ($4 - $2) * s / 4))
    sleep 0.1
  done
  sleep 0.2
  xdotool mouseup 1
  sleep 0.3
}
tool() {
  xdotool mousemove $((ox + 350)) $((oy + 250)) key "$1"
  sleep 0.3
}

# The pencil (the settings' tool): 101 pixels from x 100 to 200.
paint 100 100 200 100
expect_painted 101 "the pencil's stroke"
# The line tool: another 101 pixels.
tool n
paint 100 150 200 150
expect_painted 202 "the line"
# The filled rectangle from (250, 50) to (299, 99): 50 x 50 more.
tool r
paint 250 50 299 99
expect_painted 2702 "the filled rectangle"
# One Undo takes the rectangle back.
xdotool key ctrl+z
expect_painted 202 "Undo took the rectangle back"
# The 3 x 3 eraser from x 90 to 150 over the pencil's stroke: x 100 to 151
# are cleared, x 152 to 200 stay.
tool e
paint 90 100 150 100
expect_painted 150 "the eraser cleared its part of the stroke"
grep -q "not available" "$tmp/program.log" && fail "a step said it is not available"
echo "$name: ok"
