#!/usr/bin/env bash
# The rename dialog on a virtual X screen: a browser on a folder of three
# pictures, Select All, Edit > Find > Rename Files… opens the dialog, whose
# live preview shows the new names in red; a click on "Add a number" turns
# numbering off and the new names lose their numbers (the preview follows at
# once); a second click brings them back; a number typed into "Digits"
# shows at once, and Return renames the files on disk.
#
#   tests/scripts/display_rename.sh <program>
#
# Exits 77 (skipped) when Xvfb, xdotool or ImageMagick is missing.
set -euo pipefail
program=$1
name=display-rename
source "$(dirname "$0")/display_lib.sh"

folder="$HOME/pictures/trip"
mkdir -p "$folder"
for n in a b c; do "$convert" -size 40x30 "xc:rgb(20,140,90)" -type TrueColor "PNG24:$folder/$n.png"; done
write_settings 0 - "browser thumb width" 64 "browser thumb height" 64 "browser thumb x count" 4 \
  "browser thumb y count" 2 "browser show footer" 1 "browser show tools" 1 "browser width 1" 180 \
  "browser width 3" 0 "browser show drop area" 0 "browser add preview kind" 2 \
  "rename add index" 1 "rename digits" 3 "rename where" 0 "rename separator" 1 "rename tab index" 1 \
  "rename step" 1 "string 44" "_"

red="rgb(255,0,0)"
start_screen
start_with_menu_layout --display "$folder"
find_window
wait_for_menu_bar
expect "rgb(20,140,90)" ge 2000 "the three thumbnails"
xdotool key ctrl+a
sleep 0.3
shot
base=$(count "$red" 35%)
menu_choose Edit Find "Rename Files…"
# The preview: three rows of "-> 00n_x.png" in red (small text, so the
# pixels of pure red are few; with the edges' blends about twice as many).
# Reddish pixels elsewhere on the screen (an icon of the menu bar) are
# counted before the dialog opens and left out.
reds() {
  wait_for_measure "$1" $(($2 + base)) count "$red" 35% || fail "$3: $((measured - base)) reddish pixels"
  measured=$((measured - base))
  echo "$name: $3: $measured reddish pixels"
}
reds ge 40 "the new names in the preview"
# The yardstick of the steps below: the preview drawn whole.
settle
numbered=$(($(count "$red" 35%) - base))
echo "$name: the preview drawn whole: $numbered reddish pixels"
read -r rx ry rw rh <<<"$(box_of_colour "$red" 0)"
echo "$name: the red names lie in ${rw}x${rh}+${rx}+${ry}"

# The dialog's top-left corner: the preview (item 5) starts at 12, 276 of
# the dialog's content and its new names 40 pixels left of its middle
# (548 + 12 - 15) / 2 - 40 = 232 from the dialog's left edge.
dx=$((rx - 232 - 4)) dy=$((ry - 276 - 1))
# "Add a number" (page 1 item 2 at 66, 12): off, the new names in the
# preview lose their numbers ("-> a.png" is shorter than "-> 001_a.png").
xdotool mousemove $((dx + 20)) $((dy + 74)) click 1
reds lt $((numbered * 3 / 4)) "numbering off: shorter new names"
xdotool mousemove $((dx + 20)) $((dy + 74)) click 1
reds ge $((numbered * 9 / 10)) "numbering on again"
# Typing into "Digits" (item 11 at 132, 74 to 134): 6 digits instead of 3,
# and the preview's new names grow while the field is being edited.
xdotool mousemove $((dx + 130)) $((dy + 140)) click 1
xdotool key BackSpace type 6
reds ge $((numbered * 23 / 20)) "six digits typed: longer new names"
xdotool key Return
want="000001_a.png 000002_b.png 000003_c.png "
end=$((SECONDS + step_wait))
while :; do
  listing=$(cd "$folder" && ls | grep -v '^\._' | tr '\n' ' ')
  [ "$listing" = "$want" ] || [ "$SECONDS" -ge "$end" ] && break
  nap 0.1
done
[ "$listing" = "$want" ] || fail "the folder holds: $listing"
echo "$name: ok"
