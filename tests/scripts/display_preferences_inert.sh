#!/usr/bin/env bash
# A setting without effect on this system, as a person meets it on a
# virtual X screen: on the TIFF page of the preferences dialog the box
# "Ignore the photometric interpretation" is drawn inactive and a click on it
# changes nothing, while a click on the box below it ("Show unknown tags")
# ticks that one. Cancel closes the dialog.
#
#   tests/scripts/display_preferences_inert.sh <program> <source folder>
#
# Exits 77 (skipped) when Xvfb, xdotool or ImageMagick is missing.
set -euo pipefail
program=$1
source_dir=$2
name=display-preferences-inert
source "$(dirname "$0")/display_lib.sh"

read -r width height <<<"$(awk '$1 == "bounds" { print $5 - $3, $4 - $2 }' "$source_dir/resources/DLOG/138-Preferences.dlog")"
write_settings 0 0 "prefs last selection" 32 "save show formats" 1 "open tiff ignore interpretation" 0 "open tiff show unknown tags" 0
start_screen
start_with_menu_layout --display
find_window
wait_for_menu_bar
settle
cp "$tmp/shot.ppm" "$tmp/first.ppm"

menu_choose Pixvane "Preferences" "All Preferences…"
sleep 0.5
shot
dialog_origin "$width" "$height"
# Drawn whole before its boxes are judged.
settle

# Page items 1 and 2 of the TIFF page (dialog coordinates of its item list).
items="$source_dir/resources/DITL/1031-Preferences TIFF.ditl"
box_of_item() { awk -v n="$1" '!/^#/ && NF { if (++i == n) { print $2, $3, $4, $5; exit } }' "$items"; }
read -r t1 l1 b1 r1 <<<"$(box_of_item 1)"
read -r t2 l2 b2 r2 <<<"$(box_of_item 2)"
# The check box square at the left of an item, as a picture of its own.
square() {
  "$convert" "$tmp/shot.ppm" -crop "18x$(($3 - $1))+$((DX + $2))+$((DY + $1))" +repage "$4"
}
square "$t1" "$l1" "$b1" "$tmp/one-before.ppm"
square "$t2" "$l2" "$b2" "$tmp/two-before.ppm"
# Inactive: its square is drawn lighter than that of the active box below
# (the darkest grey of each square, in thousandths).
darkest() { "$convert" "$1" -colorspace gray -format '%[fx:round(minima*1000)]' info:; }
dark1=$(darkest "$tmp/one-before.ppm")
dark2=$(darkest "$tmp/two-before.ppm")
[ "$dark1" -gt "$dark2" ] || fail "the inactive box is drawn as dark as an active one ($dark1 / $dark2)"

xdotool mousemove $((DX + l1 + 8)) $((DY + (t1 + b1) / 2)) click 1
xdotool mousemove $((DX + l2 + 8)) $((DY + (t2 + b2) / 2)) click 1
# The active box ticks: by then the click before it was answered too.
end=$((SECONDS + step_wait))
while :; do
  shot
  square "$t2" "$l2" "$b2" "$tmp/two-after.ppm"
  n2=$(differing_pixels "$tmp/two-before.ppm" "$tmp/two-after.ppm")
  [ "$n2" -gt 0 ] || [ "$SECONDS" -ge "$end" ] && break
  nap 0.2
done
settle
square "$t1" "$l1" "$b1" "$tmp/one-after.ppm"
n1=$(differing_pixels "$tmp/one-before.ppm" "$tmp/one-after.ppm")
[ "$n1" -eq 0 ] || fail "a click changed the inactive box ($n1 pixels)"
[ "$n2" -gt 0 ] || fail "a click left the active box as it was"
echo "$name: the inactive box stays, the active one ticks"

read -r top left bottom right <<<"$(awk '!/^#/ && NF { if (++i == 2) { print $2, $3, $4, $5; exit } }' "$source_dir/resources/DITL/138-Preferences.ditl")"
xdotool mousemove $((DX + (left + right) / 2)) $((DY + (top + bottom) / 2)) click 1
sleep 0.5
echo "$name: ok"
