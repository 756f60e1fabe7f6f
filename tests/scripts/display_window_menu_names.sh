#!/usr/bin/env bash
# The Window menu in a real window, with a picture whose name Mac Roman
# cannot hold: the menu lists the picture under its whole name (the menu's
# recorded item text), its item shows glyphs of that script (its row differs
# from the row of a picture named "?????.png", the Mac Roman form's look),
# and choosing it brings that picture's window to the front (its colour
# shown whole).
#
#   tests/scripts/display_window_menu_names.sh <program>
#
# Exits 77 (skipped) when Xvfb, xdotool or ImageMagick is missing.
set -euo pipefail
program=$1
name=display-window-menu-names
source "$(dirname "$0")/display_lib.sh"

pictures="$HOME/pictures"
mkdir -p "$pictures"
base=$'\xe6\xb8\xaf\xe3\x81\xae\xe5\xa4\x9c\xe6\x98\x8e\xe3\x81\x91'
"$convert" -size 300x200 "xc:$red" -type TrueColor "PNG24:$pictures/$base.png"
# Written under another name and renamed: ImageMagick would take the '?'
# of a name it writes as a pattern matching the name above.
"$convert" -size 300x200 "xc:$cyan" -type TrueColor "PNG24:$tmp/marks.png"
mv "$tmp/marks.png" "$pictures/?????.png"

start_screen
start_with_menu_layout "$pictures/$base.png" "$pictures/?????.png"
find_window
wait_for_menu_bar
# The files open in name order: the picture of the long name is in front.
expect "$red" ge 60000 "the picture in another script in front"
menu_choose "Window" "?????.png (RGB)"
expect "$cyan" ge 60000 "the question marks' picture in front"
shot
count_v "$red"
[ "$reply" -lt 60000 ] || fail "the picture in another script is not covered ($reply red pixels)"

# The menu open on the picture's item: its whole name is the item's text.
read -r x y <<<"$(layout_point bar "" "Window")"
seen=$(wc -l <"$layout")
xdotool mousemove $((X + x)) $((Y + y)) mousedown 1
read -r ix iy <<<"$(layout_point menu "Window" "$base.png (RGB)" "$seen")"
read -r _ iq <<<"$(layout_point menu "Window" "?????.png (RGB)" "$seen")"
echo "$name: the Window menu lists $base.png"
xdotool mousemove $((X + ix)) $((Y + 200))
# Both rows drawn (their text's ink) and the menu settled before they are
# compared.
rows_drawn() {
  shot
  [ "$(ink $((X + ix - 130)) $((Y + iy - 8)) $((X + ix + 130)) $((Y + iy + 8)))" -gt 20 ] &&
    [ "$(ink $((X + ix - 130)) $((Y + iq - 8)) $((X + ix + 130)) $((Y + iq + 8)))" -gt 20 ]
}
wait_until rows_drawn || fail "the Window menu's rows were not drawn"
settle
# The item's row against the row of a picture named "?????.png": rows that
# differ show glyphs of the name's own script, not a Mac Roman form's '?'.
row() { "$convert" "$tmp/shot.ppm" -crop "260x16+$((X + ix - 130))+$((Y + $1 - 8))" +repage "$2"; }
row "$iy" "$tmp/item.ppm"
row "$iq" "$tmp/marks.ppm"
differ=$(/usr/bin/compare -metric AE "$tmp/item.ppm" "$tmp/marks.ppm" null: 2>&1 || true)
differ=${differ%% *}
[ "${differ%.*}" -gt 50 ] || fail "the item looks like question marks ($differ pixels differ)"
echo "$name: the item's row differs from the question marks' in $differ pixels"
xdotool mousemove $((X + ix)) $((Y + iy))
nap 0.3
xdotool mouseup 1
expect "$red" ge 60000 "the chosen picture's window in front"
grep -q "not available" "$tmp/program.log" && fail "a step said it is not available"
echo "$name: ok"
