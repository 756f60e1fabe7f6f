#!/usr/bin/env bash
# A layout in a real window: File > New > New Layout shows a white page;
# the contextual menu places the open image on it; a drag moves the placed
# image and the keys nudge it. Starts the program on a virtual X screen and
# judges screenshots with ImageMagick; menu rows are found by their
# texts through PIXVANE_MENU_LAYOUT.
#
#   tests/scripts/display_layout.sh <program>
#
# Exits 77 (skipped) when Xvfb, xdotool or ImageMagick is missing.
set -euo pipefail
program=$1
name=display-layout
source "$(dirname "$0")/display_lib.sh"

write_settings 0 0 "layout frame" 0 "layout text visible" 0
"$convert" -size 240x160 "xc:$red" -type TrueColor "$tmp/red.png"

# The bounding box of the red pixels in the last screenshot: RX RY RW RH.
red_box() {
  read -r RX RY RW RH <<<"$(box_of_colour "$red" 0)"
}
row_of() {
  awk -F'\t' -v t="$1" '$1 == "menu" && $2 == "" && $3 == t { p = $4 " " $5 } END { if (p != "") print p }' "$layout"
}
white() {
  count "rgb(255,255,255)" 0
}

start_screen
start_with_menu_layout --display "$tmp/red.png"
find_window
wait_for_menu_bar
expect "$red" eq 38400 "the image shows"
shot
base=$(white)

# 1. A new layout: a white page covering most of the screen's height.
menu_choose "File" "New" "New Layout"
page_shown() { shot; [ "$(white)" -gt $((base + 300000)) ]; }
wait_until page_shown || fail "no white page appeared"
echo "$name: the layout shows its page"
expect "$red" lt 38400 "the page lies over the image window"

# 2. The contextual menu places the image at the click.
read -r px py < <(echo $((X + 300)) $((Y + 300)))
xdotool mousemove "$px" "$py" click 3
row=""
place_row() { row=$(row_of "Place red.png"); [ -n "$row" ]; }
wait_until place_row || fail "the layout's menu offers no Place red.png"
read -r ix iy <<<"$row"
xdotool mousemove $((X + ix)) $((Y + iy)) click 1
expect "$red" ge 20000 "the placed image shows on the page"
red_box
cx=$((RX + RW / 2)) cy=$((RY + RH / 2))
[ $((cx - px)) -le 2 ] && [ $((px - cx)) -le 2 ] || fail "the image is not centred on the click ($cx vs $px)"
before_x=$RX before_y=$RY

# 3. A drag moves it by the mouse's way.
xdotool mousemove "$cx" "$cy" mousedown 1
sleep 0.2
for step in 1 2 3 4; do xdotool mousemove $((cx + 20 * step)) $((cy + 10 * step)); sleep 0.1; done
xdotool mouseup 1
moved() {
  shot
  red_box
  [ $((RX - before_x - 80)) -ge -2 ] && [ $((RX - before_x - 80)) -le 2 ] &&
    [ $((RY - before_y - 40)) -ge -2 ] && [ $((RY - before_y - 40)) -le 2 ]
}
wait_until moved || true
echo "$name: after the drag the image is at $RX,$RY (was $before_x,$before_y)"
[ $((RX - before_x - 80)) -ge -2 ] && [ $((RX - before_x - 80)) -le 2 ] || fail "the drag did not move the image right"
[ $((RY - before_y - 40)) -ge -2 ] && [ $((RY - before_y - 40)) -le 2 ] || fail "the drag did not move the image down"
echo "$name: the drag moved the placed image"
