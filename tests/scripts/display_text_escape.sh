#!/usr/bin/env bash
# The text tool's Escape on a virtual X screen: text typed into a new box
# shows there; Escape takes the box away with its text, and nothing of it
# reaches the image, neither then nor after another tool is chosen.
#
#   tests/scripts/display_text_escape.sh <program>
#
# Exits 77 (skipped) when Xvfb, xdotool or ImageMagick is missing.
set -euo pipefail
program=$1
name=display-text-escape
source "$(dirname "$0")/display_lib.sh"

write_settings 0 - "edit unicode input" 1 "edit layer creation active" 1 "edit default tool" 1 \
  "edit last tool" 20 "edit text size base 72 ppi" 1
start_screen
start_on() {
  "$program" "$@" </dev/null >"$tmp/program.log" 2>&1 &
  app_pid=$!
}
open_marked_white_image "$tmp/white.png" start_on --display "$tmp/white.png"
expect_ink lt 5 "nothing written yet"

xdotool mousemove "$cx" "$cy"
sleep 0.2
xdotool click 1
sleep 0.5
xdotool type --delay 60 "Hello there"
expect_ink ge 80 "the typed text in the box"
settle
# Escape discards the box and its text.
xdotool key Escape
expect_ink lt 5 "Escape took the box and its text away"
# Another tool chosen: still nothing drawn into the image.
xdotool mousemove $((ox + $(z 350))) $((oy + $(z 270)))
sleep 0.2
xdotool key v
sleep 0.5
expect_ink lt 5 "nothing of the discarded text reached the image"
grep -q "not available" "$tmp/program.log" && fail "a step said it is not available"
echo "$name: ok"
