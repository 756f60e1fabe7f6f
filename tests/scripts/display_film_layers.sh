#!/usr/bin/env bash
# The film and layer palettes on a virtual X screen: the program opens a
# three-frame GIF animation with "show animation window" set, so its film
# palette shows a thumbnail of every frame (each frame one colour). The
# Window menu hides the film palette and shows it again, then shows and
# hides the layer palette (an image without layers: a white 250 x 38 palette
# with its note below the image window). The palette's paste button follows
# the clipboard: after Select All and Copy in the image window it takes the
# picture, and a click on it adds the red frame after the first (a fourth
# thumbnail, so one more red thumbnail).
#
#   tests/scripts/display_film_layers.sh <program>
#
# Exits 77 (skipped) when Xvfb, xdotool or ImageMagick is missing.
set -euo pipefail
program=$1
name=display-film-layers
source "$(dirname "$0")/display_lib.sh"

white="rgb(255,255,255)"
write_settings 0 0 "show animation window" 1 "display fixed tool windows" 0
# Frames of 80 x 60: thumbnails 96 x 72 (6912 pixels, less the frame number).
"$convert" -size 80x60 "xc:$red" "xc:$green" "xc:$cyan" -set delay 20 -loop 0 "$tmp/anim.gif"

start_screen
start_with_menu_layout "$tmp/anim.gif"
find_window
wait_for_menu_bar
expect "$green" ge 6500 "the film palette's second thumbnail"
expect "$cyan" ge 6500 "the film palette's third thumbnail"

menu_choose "Window" "Hide Frames"
expect "$cyan" lt 100 "the film palette closed"
menu_choose "Window" "Show Frames"
expect "$cyan" ge 6500 "the film palette opened again"
expect "$green" ge 6500 "with the second thumbnail"

# The paste button stands at (255, 8)-(275, 28) of the palette, the third
# thumbnail at (207, 64): the button's middle is 58 right of the cyan
# thumbnail's left edge and 46 above its top.
shot
box_of_colour_v "$cyan"
read -r cx cy _ _ <<<"$reply"
[ "$cx" != none ] || fail "no third thumbnail"
red_before=$(count "$red")
menu_choose "Edit" "Select All"
nap 0.5
menu_choose "Edit" "Copy"
nap 1
xdotool mousemove $((cx + 58)) $((cy - 46))
nap 0.5
xdotool click 1
expect "$red" ge $((red_before + 6500)) "the pasted frame's red thumbnail"

shot
before=$(count "$white")
menu_choose "Window" "Show Layers"
expect "$white" ge $((before + 8000)) "the layer palette (250 x 38, mostly white)"
menu_choose "Window" "Hide Layers"
expect "$white" lt $((before + 500)) "the layer palette closed"
echo "$name: every step showed its change"
