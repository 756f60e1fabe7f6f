#!/usr/bin/env bash
# The folder tree of the browser window on a virtual X screen: Tab gives the
# tree the keys, and Command-Up (Control on this keyboard) walks up to the
# parent folder's row, twice, in the same window (no second browser opens,
# though new folders open in new windows); judged by the colour of the
# picture each folder holds.
#
#   tests/scripts/display_browser_tree.sh <program>
#
# Exits 77 (skipped) when Xvfb, xdotool or ImageMagick is missing.
set -euo pipefail
program=$1
name=display-browser-tree
source "$(dirname "$0")/display_lib.sh"

top="$HOME/pictures/one"
mkdir -p "$top/two/three"
one="rgb(220,40,40)" two="rgb(40,190,60)" three="rgb(40,60,220)"
"$convert" -size 60x45 "xc:$one" -type TrueColor "PNG24:$top/one.png"
"$convert" -size 60x45 "xc:$two" -type TrueColor "PNG24:$top/two/two.png"
"$convert" -size 60x45 "xc:$three" -type TrueColor "PNG24:$top/two/three/three.png"
write_settings 0 0 "browser thumb width" 64 "browser thumb height" 64 "browser thumb x count" 4 \
  "browser thumb y count" 2 "browser show footer" 1 "browser show tools" 1 "browser width 1" 180 \
  "browser width 3" 0 "browser show drop area" 0 "browser add preview kind" 2 "browser thumb enlarge" 0 \
  "browser tab toggles lists" 1 "browser open new in same browser" 0

# The program's windows on the screen.
windows() { xwininfo -root -children 2>/dev/null | grep -c '"Pixvane"' || true; }

start_screen
start_with_menu_layout --display "$top/two/three"
find_window
wait_for_menu_bar
expect "$three" ge 1500 "the picture of three"
settle
before=$(windows)
# A click on the thumbnail gives the thumbnail area the keys; Tab hands
# them to the folder tree.
read -r tx ty _ _ <<<"$(box_of_colour "$three" 0)"
xdotool mousemove $((tx + 10)) $((ty + 10)) click 1
nap 0.5
xdotool key Tab
nap 0.3
xdotool key ctrl+Up
expect "$two" ge 1500 "Command-Up shows the parent folder two"
expect "$three" lt 100 "three's picture is gone"
[ "$(windows)" -eq "$before" ] || fail "Command-Up opened another window ($(windows) windows, $before before)"
xdotool key ctrl+Up
expect "$one" ge 1500 "Command-Up again shows one"
[ "$(windows)" -eq "$before" ] || fail "the second Command-Up opened another window"
echo "$name: ok"
