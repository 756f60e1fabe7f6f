#!/usr/bin/env bash
# Command keys and menu commands on a virtual X screen, with the X
# keyboard's Control as the command key: in the text tool's box Control-A
# selects the typed text (it is not typed), so the next letter replaces it;
# Edit > Show Grid draws the grid over the picture; in the save dialog
# Control-A selects the whole proposed name, so the name typed then is the
# file's name, its own extension kept.
#
#   tests/scripts/display_commands.sh <program>
#
# Exits 77 (skipped) when Xvfb, xdotool or ImageMagick is missing.
set -euo pipefail
program=$1
name=display-commands
source "$(dirname "$0")/display_lib.sh"

grid="rgb(10,240,20)"
mkdir -p "$HOME/pictures"
write_settings 0 - "edit unicode input" 1 "edit layer creation active" 1 "edit default tool" 1 \
  "edit last tool" 20 "edit text size base 72 ppi" 1 "edit grid x" 40 "edit grid y" 40 \
  "display show grid color" "#0AF014" "save jpeg ask before save" 0

start_screen
open_marked_white_image "$HOME/pictures/white.png" start_with_menu_layout "$HOME/pictures/white.png"

# ---- The text box: "Hello", Control-A, "W": only the W is left.
xdotool mousemove "$cx" "$cy"
sleep 0.2
xdotool click 1
sleep 0.5
xdotool type --delay 60 "Hello"
expect_ink ge 60 "the typed text in the box"
# The word's ink once all five letters are drawn: measured while the last
# ones still came (a loaded machine: "Hell" has 63 of its 89), two thirds of
# it was no more than the W's own ink below.
settle
hello=$(ink "$bl" "$bt" "$br" "$bb")
echo "$name: the typed word drawn whole: $hello dark pixels"
xdotool key ctrl+a
# The selection shows before the next key, or a slow run types over nothing.
expect_change "Control-A shows the selection"
xdotool type --delay 60 "W"
expect_ink lt $((hello * 2 / 3)) "Control-A selected the text and W replaced it"
# A click far from the box commits it.
xdotool mousemove $((ox + $(z 300))) $((oy + $(z 260)))
sleep 0.2
xdotool click 1
sleep 0.5

# ---- Edit > Show Grid: lines every 40 pixels over the 400 x 300 picture.
expect "$grid" eq 0 "no grid yet"
menu_choose Edit "Show Grid"
expect "$grid" ge $((9 * 300 * mw / 20)) "Show Grid draws the grid"

# ---- The save dialog: Control-A, then a name with its own extension.
menu_choose File "Save As…"
expect_change "File > Save As shows the save dialog"
choose_save_format "JPEG (*.jpg,*.jpeg,*.jpe)"
xdotool key ctrl+a
sleep 0.3
xdotool type --delay 60 "out.png"
xdotool key Return
for _ in $(seq 1 $((step_wait * 5))); do
  [ -s "$HOME/pictures/out.png" ] && break
  sleep 0.2
done
ls "$HOME/pictures" >&2
[ -s "$HOME/pictures/out.png" ] || fail "the typed name out.png was not the saved file's name"
[ -e "$HOME/pictures/out.png.jpg" ] && fail "the format's extension followed the typed one"
grep -q "not available" "$tmp/program.log" && fail "a step said it is not available"
echo "$name: ok"
