#!/usr/bin/env bash
# The contextual menu in a real window: a right click on an image opens the
# menu beside the pointer and it stays open; Escape closes it. The Super key
# with a click (the Mac's Control-click) opens it as well, and an item
# chosen there runs (a command not built yet says so in an alert). Starts
# the program on a virtual X screen and judges screenshots with
# ImageMagick; the menu's rows are found by their texts through
# PIXVANE_MENU_LAYOUT.
#
#   tests/scripts/display_context_menu.sh <program>
#
# Exits 77 (skipped) when Xvfb, xdotool or ImageMagick is missing.
set -euo pipefail
program=$1
name=display-context-menu
source "$(dirname "$0")/display_lib.sh"

write_settings 0
"$convert" -size 240x160 "xc:$red" -type TrueColor "$tmp/red.png"
export PIXVANE_MENU_LAYOUT="$tmp/layout"
: >"$tmp/layout"

# The bounding box of the red pixels in the last screenshot: RX RY RW RH.
red_box() {
  read -r RX RY RW RH <<<"$(box_of_colour "$red" 0)"
}
# The position (in the program's screen, inside its window at X, Y) of the
# row of the contextual menu (its title is empty) with the text, as the
# program recorded it last, or nothing.
row_of() {
  awk -F'\t' -v t="$1" '$1 == "menu" && $2 == "" && $3 == t { p = $4 " " $5 } END { if (p != "") print p }' "$tmp/layout"
}
white() {
  count "rgb(255,255,255)" 0
}
# Waits (up to step_wait seconds) until the white pixels on the screen go
# above (gt) or below (lt) n.
expect_white() {
  local op=$1 n=$2 what=$3 got=0 end=$((SECONDS + step_wait))
  while :; do
    shot
    got=$(white)
    if { [ "$op" = gt ] && [ "$got" -gt "$n" ]; } || { [ "$op" = lt ] && [ "$got" -lt "$n" ]; }; then
      echo "$name: $what ($got white pixels)"
      return 0
    fi
    [ "$SECONDS" -ge "$end" ] && break
    nap 0.2
  done
  fail "$what: $got white pixels, expected $op $n"
}

start_screen
"$program" --display "$tmp/red.png" </dev/null >"$tmp/program.log" 2>&1 &
app_pid=$!
find_window
wait_for_menu_bar
expect "$red" eq 38400 "the image shows"
red_box
cx=$((RX + RW / 2)) cy=$((RY + RH / 2))
base=$(white)

# 1. A right click opens the menu, which stays open after the release.
xdotool mousemove "$cx" "$cy" click 3
expect_white gt $((base + 4000)) "a right click opened the contextual menu"
sleep 0.5
shot
[ "$(white)" -gt $((base + 4000)) ] || fail "the menu closed after the release"
[ -n "$(row_of "Select All")" ] || fail "the menu does not offer Select All"
expect "$red" lt 38400 "the menu covers part of the image"
xdotool key Escape
expect_white lt $((base + 1000)) "Escape closed the menu"
expect "$red" eq 38400 "the image shows whole again"

# Select All from the menu draws the marquee round the whole image, as the
# Edit menu's does; a click on the image takes it away again.
xdotool mousemove "$cx" "$cy" click 3
expect_white gt $((base + 4000)) "the menu opened for Select All"
sleep 0.3
read -r ix iy <<<"$(row_of "Select All")"
xdotool mousemove $((X + ix)) $((Y + iy)) click 1
expect_white lt $((base + 1000)) "choosing Select All closed the menu"
expect "$red" lt 38000 "Select All drew the marquee over the image's edge"
layout="$tmp/layout"
menu_choose Edit Deselect
expect "$red" eq 38400 "Edit > Deselect took the marquee away"

# 2. Super with a click opens it too; choosing an item runs it.
xdotool mousemove "$cx" "$cy" keydown super click 1 keyup super
expect_white gt $((base + 4000)) "Super with a click opened the contextual menu"
row=$(row_of "Start Recording Points")
[ -n "$row" ] || fail "the menu does not offer Start Recording Points"
read -r ix iy <<<"$row"
xdotool mousemove $((X + ix)) $((Y + iy)) click 1
expect_white lt $((base + 1000)) "choosing an item closed the menu"
# The item switched recording on: the next menu offers to stop it.
xdotool mousemove "$cx" "$cy" click 3
expect_white gt $((base + 4000)) "the menu opened again"
sleep 0.3
[ -n "$(row_of "Stop Recording Points")" ] || fail "the chosen item did not run"
echo "$name: the chosen item ran"
row=$(row_of "Send by E-Mail")
read -r ix iy <<<"$row"
xdotool mousemove $((X + ix)) $((Y + iy)) click 1
# A command not built yet tells the user in an alert.
expect_white gt $((base + 20000)) "the e-mail command said that it is not available"
