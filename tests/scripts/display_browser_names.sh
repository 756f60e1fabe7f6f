#!/usr/bin/env bash
# Names in the browser window on a virtual X screen: the arrow keys move the
# selection, letters typed select the entry of that name (type-to-select),
# Return opens its name for renaming, its side file takes the new name, and
# the renamed entry takes its new place among the names (the window sorts
# again after a rename); judged by where the pictures' colours are.
#
#   tests/scripts/display_browser_names.sh <program>
#
# Exits 77 (skipped) when Xvfb, xdotool or ImageMagick is missing.
set -euo pipefail
program=$1
name=display-browser-names
source "$(dirname "$0")/display_lib.sh"
step_wait=${step_wait:-30}

folder="$HOME/pictures/names"
mkdir -p "$folder"
apple="rgb(220,40,40)" berry="rgb(40,60,220)" cherry="rgb(40,190,60)" damson="rgb(230,200,30)"
"$convert" -size 60x45 "xc:$apple" -type TrueColor "PNG24:$folder/apple.png"
"$convert" -size 60x45 "xc:$berry" -type TrueColor "PNG24:$folder/berry.png"
"$convert" -size 60x45 "xc:$cherry" -type TrueColor "PNG24:$folder/cherry.png"
"$convert" -size 60x45 "xc:$damson" -type TrueColor "PNG24:$folder/damson.png"
# cherry's XMP side file (not shown as an entry) follows its file's renaming.
echo '<x:xmpmeta xmlns:x="adobe:ns:meta/"/>' >"$folder/cherry.xmp"
write_settings 0 0 "browser thumb width" 64 "browser thumb height" 64 "browser thumb x count" 4 \
  "browser thumb y count" 2 "browser show footer" 1 "browser show tools" 1 "browser width 1" 180 \
  "browser width 3" 0 "browser show drop area" 0 "browser add preview kind" 2 "browser thumb enlarge" 0 \
  "browser return enter" 1

start_screen
start_with_menu_layout --display "$folder"
find_window
wait_for_menu_bar
for c in "$apple" "$berry" "$cherry" "$damson"; do expect "$c" ge 1500 "the thumbnail of $c"; done
settle
# Whether the thumbnail of a colour is framed as selected: the frame's top
# edge crosses the white band above the picture.
framed() {
  local x y
  box_of_colour_v "$1" 0
  read -r x y _ _ <<<"$reply"
  [ "$x" != none ] || { reply=0; return; }
  count_in_v "rgb(0,0,0)" 10% $((x - 4)) $((y - 10)) 68 10
}
framed_count() { framed "$@"; echo "$reply"; }
wait_framed() {
  wait_for_measure ge 50 framed_count "$1" || fail "$2: the thumbnail of $1 is not selected"
  echo "$name: $2"
}

# A click on the first thumbnail selects it and gives the thumbnail area the keys.
read -r ax ay _ _ <<<"$(box_of_colour "$apple" 0)"
xdotool mousemove $((ax + 10)) $((ay + 10)) click 1
wait_framed "$apple" "a click selects apple"
# The arrow keys move the selection; its frame is drawn outside an update and
# must come up on the screen by itself (no flush of the window by the browser).
xdotool key Right
wait_framed "$berry" "the right arrow selects berry"
framed "$apple"
[ "$reply" -lt 50 ] || fail "apple is still selected after the right arrow"
xdotool key Left
wait_framed "$apple" "the left arrow selects apple again"
# Type-to-select: "che" selects cherry (apple no longer).
xdotool type --delay 80 che
wait_framed "$cherry" "typing che selects cherry"
framed "$apple"
[ "$reply" -lt 50 ] || fail "apple is still selected"
# Return opens the name for editing with the base name selected; the typed
# name replaces it and Return renames. The renamed entry sorts among the
# names: apricot now comes second, before berry.
xdotool key Return
nap 0.5
xdotool type --delay 60 apricot
xdotool key Return
end=$((SECONDS + step_wait))
while [ ! -f "$folder/apricot.png" ] && [ "$SECONDS" -lt "$end" ]; do nap 0.2; done
[ -f "$folder/apricot.png" ] && [ ! -e "$folder/cherry.png" ] || fail "not renamed: $(ls "$folder" | tr '\n' ' ')"
echo "$name: cherry.png was renamed apricot.png"
[ -f "$folder/apricot.xmp" ] && [ ! -e "$folder/cherry.xmp" ] ||
  fail "the side file stayed behind: $(ls "$folder" | tr '\n' ' ')"
echo "$name: its side file cherry.xmp is now apricot.xmp"
sorted() {
  local gx bx
  shot
  box_of_colour_v "$cherry" 0; read -r gx _ _ _ <<<"$reply"
  box_of_colour_v "$berry" 0; read -r bx _ _ _ <<<"$reply"
  [ "$gx" != none ] && [ "$bx" != none ] && [ "$gx" -lt "$bx" ] && [ "$gx" -gt "$ax" ]
}
end=$((SECONDS + step_wait))
until sorted; do
  [ "$SECONDS" -lt "$end" ] || fail "the renamed entry did not move between apple and berry"
  nap 0.2
done
echo "$name: the renamed entry sorts between apple and berry"
