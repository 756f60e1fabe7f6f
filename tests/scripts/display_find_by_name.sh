#!/usr/bin/env bash
# Find by Name in the browser's contextual menu, in a real window: the
# search selects the matching files and its dialog lists their names
# (the list was drawn into the browser before, and stayed empty). Starts
# the program on a virtual X screen and judges screenshots with
# ImageMagick; the menu's rows are found by their texts through
# PIXVANE_MENU_LAYOUT.
#
#   tests/scripts/display_find_by_name.sh <program>
#
# Exits 77 (skipped) when Xvfb, xdotool or ImageMagick is missing.
set -euo pipefail
program=$1
name=display-find-by-name
source "$(dirname "$0")/display_lib.sh"

folder="$HOME/pictures/harbour"
mkdir -p "$folder"
blue="rgb(30,60,200)"
"$convert" -size 40x30 "xc:$blue" "$folder/harbour1.png"
for f in harbour2 harbour3 other; do "$convert" -size 40x30 "xc:rgb(20,150,40)" "$folder/$f.png"; done
write_settings 0 - "browser show drop area" 0 "browser thumb x count" 4 "browser thumb y count" 2
export PIXVANE_MENU_LAYOUT="$tmp/layout"
: >"$tmp/layout"
row_of() {
  awk -F'\t' -v t="$1" '$1 == "menu" && $2 == "" && $3 == t { p = $4 " " $5 } END { if (p != "") print p }' "$tmp/layout"
}
# Dark pixels (text) inside the box w h x y of the last screenshot.
dark_in() {
  "$convert" "$tmp/shot.ppm" -crop "$1x$2+$3+$4" +repage -colorspace Gray -threshold 40% -negate \
    -format '%[fx:int(mean*w*h+0.5)]' info:
}

start_screen
"$program" --display "$folder" </dev/null >"$tmp/program.log" 2>&1 &
app_pid=$!
find_window
wait_for_menu_bar
expect "$blue" ge 1000 "the first thumbnail"
read -r bx by bw bh <<<"$(box_of_colour "$blue" 0)"
cx=$((bx + bw / 2)) cy=$((by + bh / 2))
# The file selected, then the menu of its thumbnail.
settle
xdotool mousemove "$cx" "$cy" click 1
# The selection drawn before the screen is kept to tell the dialog by.
expect_change "the click selects the file"
settle
cp "$tmp/shot.ppm" "$tmp/first.ppm"
xdotool click 3
row=""
find_row() { row=$(row_of "Find by Name…"); [ -n "$row" ]; }
wait_until find_row || true
[ -n "$row" ] || fail "the contextual menu offers no Find by Name"
nap 0.3
read -r ix iy <<<"$row"
xdotool mousemove $((X + ix)) $((Y + iy)) click 1
# The dialog (380 x 200): the field has the keyboard.
dialog_found() {
  shot
  box=$("$convert" "$tmp/first.ppm" "$tmp/shot.ppm" -compose difference -composite -threshold 0 \
    -define connected-components:verbose=true -define connected-components:area-threshold=5000 \
    -connected-components 8 null: 2>/dev/null | awk '$1 != "0:" && index($2, "38") == 1 { b = $2 } END { print b }')
  [ -n "$box" ]
}
wait_until dialog_found || true
[ -n "$box" ] || fail "no search dialog"
IFS='x+' read -r dw dh dx dy <<<"$box"
echo "$name: the dialog at $box"
list_dark() { dark_in 340 80 $((dx + 18)) $((dy + dh - 130)); }
shot
[ "$(list_dark)" -lt 20 ] || fail "the list shows names before a search"
xdotool type --delay 50 harbour
nap 0.5
# Search: the button beside the field, near the dialog's top right.
xdotool mousemove $((dx + dw - 48)) $((dy + dh - 178)) click 1
ok=0
names_listed() { shot; n=$(list_dark); [ "$n" -ge 150 ]; }
wait_until names_listed && ok=1
[ "$ok" -eq 1 ] || fail "the list shows no names after the search ($n dark pixels)"
echo "$name: the list shows the names found ($n dark pixels)"
echo "$name: ok"
