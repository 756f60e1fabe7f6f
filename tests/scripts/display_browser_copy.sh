#!/usr/bin/env bash
# Moving a file between two browser windows on a virtual X screen, as a
# person does it: the red x.png of one folder is dragged onto the window of
# another folder that holds a blue x.png. The question that comes shows both
# pictures (red to copy, blue existing); the name typed into it gives the
# moved file a new name, its XMP side file follows under that name, and the
# blue file stays as it was.
#
#   tests/scripts/display_browser_copy.sh <program>
#
# Exits 77 (skipped) when Xvfb, xdotool or ImageMagick is missing.
set -euo pipefail
program=$1
name=display-browser-copy
source "$(dirname "$0")/display_lib.sh"
step_wait=${step_wait:-30}

from="$HOME/pictures/from" to="$HOME/pictures/to"
mkdir -p "$from" "$to"
red="rgb(220,30,30)" blue="rgb(30,30,220)"
"$convert" -size 120x90 "xc:$red" -type TrueColor "PNG24:$from/x.png"
"$convert" -size 120x90 "xc:$blue" -type TrueColor "PNG24:$to/x.png"
echo '<x:xmpmeta xmlns:x="adobe:ns:meta/"/>' >"$from/x.xmp"

# Small windows without tool bar, folder list or panes: three 64-pixel cells
# across, two down.
write_settings 0 0 "browser thumb width" 64 "browser thumb height" 64 "browser thumb x count" 3 \
  "browser thumb y count" 2 "browser show footer" 1 "browser show tools" 0 "browser width 1" 0 \
  "browser width 3" 0 "browser show drop area" 0 "browser add preview kind" 2 "browser thumb enlarge" 0

start_screen
start_with_menu_layout --display "$from" "$to"
find_window
wait_for_menu_bar
# Both windows open at one place, the second on top: its blue thumbnail.
expect "$blue" ge 2500 "the thumbnail of the second window"
read -r bx by _ _ <<<"$(box_of_colour "$blue" 0)"
# Its title bar (above the thumbnail) dragged 400 pixels right uncovers the
# first window with the red thumbnail.
xdotool mousemove $((bx + 100)) $((by - 20)) mousedown 1
for step in 1 2 3 4 5; do
  xdotool mousemove $((bx + 100 + 80 * step)) $((by - 20))
  nap 0.1
done
xdotool mouseup 1
expect "$red" ge 2500 "the thumbnail of the first window"
settle
read -r rx ry _ _ <<<"$(box_of_colour "$red" 0)"
read -r bx by _ _ <<<"$(box_of_colour "$blue" 0)"
echo "$name: red at $rx,$ry, blue at $bx,$by"

# The red file dragged onto the empty part of the second window: a move.
xdotool mousemove $((rx + 30)) $((ry + 20)) click 1
nap 0.8
xdotool mousemove $((rx + 30)) $((ry + 20)) mousedown 1
for step in 1 2 3 4 5 6 7 8; do
  xdotool mousemove $((rx + 30 + (bx - rx) * step / 8)) $((ry + 20 + 100 * step / 8))
  nap 0.1
done
xdotool mousemove $((bx + 30)) $((by + 120))
nap 0.4
xdotool mouseup 1
# The question shows the two pictures at their size (120 x 90) beside the
# thumbnails.
expect "$red" ge 12000 "the picture to copy in the question"
expect "$blue" ge 12000 "the existing picture in the question"
# The name field holds the taken name, selected: the typed one replaces it.
xdotool type --delay 60 y.png
nap 0.5
xdotool key Return
end=$((SECONDS + step_wait))
while { [ ! -f "$to/y.png" ] || [ -e "$from/x.png" ]; } && [ "$SECONDS" -lt "$end" ]; do nap 0.2; done
[ -f "$to/y.png" ] && [ ! -e "$from/x.png" ] || fail "not moved as y.png: from: $(ls "$from" | tr '\n' ' ') to: $(ls "$to" | tr '\n' ' ')"
echo "$name: x.png was moved as y.png"
[ -f "$to/y.xmp" ] && [ ! -e "$from/x.xmp" ] || fail "the side file did not follow: $(ls "$to" | tr '\n' ' ')"
echo "$name: its side file is y.xmp beside it"
colour() { "$convert" "$1" -format '%[pixel:p{5,5}]' info:; }
[ "$(colour "$to/y.png")" = "srgb(220,30,30)" ] || fail "y.png is $(colour "$to/y.png")"
[ "$(colour "$to/x.png")" = "srgb(30,30,220)" ] || fail "x.png is $(colour "$to/x.png")"
echo "$name: y.png is the red picture, x.png still the blue one"
