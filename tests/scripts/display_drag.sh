#!/usr/bin/env bash
# A drag inside the program on a virtual X screen: a selection around the
# magenta marker, dragged with the mouse within its window, takes the marker's
# pixels along (the drag service follows the real pointer) and leaves the
# place they came from empty ("edit remove selection"). The moved selection
# shows its marquee (handles and centre mark) until it is put down.
#
#   tests/scripts/display_drag.sh <program>
#
# Exits 77 (skipped) when Xvfb, xdotool or ImageMagick is missing.
set -euo pipefail
program=$1
name=display-drag
source "$(dirname "$0")/display_lib.sh"

write_settings 0 0 "edit remove selection" 1

expect_box() {
  local colour=$1 want=$2 what=$3 got="" end=$((SECONDS + step_wait))
  while :; do
    shot
    got=$(box_of "$colour")
    [ "$got" = "$want" ] || [ "$SECONDS" -ge "$end" ] && break
    nap 0.2
  done
  echo "$name: $what: $got"
  [ "$got" = "$want" ] || fail "$what: expected $want"
}
drag() {
  xdotool mousemove "$1" "$2" mousedown 1
  sleep 0.2
  for s in 1 2 3 4; do
    xdotool mousemove $(($1 + ($3 - $1) * s / 4)) $(($2 + ($4 - $2) * s / 4))
    sleep 0.1
  done
  sleep 0.2
  xdotool mouseup 1
  sleep 0.4
}

"$convert" -size 300x200 "xc:$backdrop" -fill "$magenta" -draw "rectangle 100,80 139,119" -type TrueColor \
  "PNG24:$tmp/marker.png"
start_screen
start_with_menu_layout --display "$tmp/marker.png"
find_window
wait_for_menu_bar
expect "$magenta" eq 1600 "the marker shows"
read -r ox oy _ _ <<<"$(box_of "$backdrop")"
expect_box "$magenta" "$((ox + 100)) $((oy + 80)) $((ox + 140)) $((oy + 120))" "the marker before the drag"

# The marquee around the marker, then a drag from inside it by (60, 40).
drag $((ox + 90)) $((oy + 70)) $((ox + 150)) $((oy + 130))
drag $((ox + 120)) $((oy + 100)) $((ox + 180)) $((oy + 140))
expect_box "$magenta" "$((ox + 160)) $((oy + 120)) $((ox + 200)) $((oy + 160))" "the marker after the drag"
# The pointer, which rests on the marker after the drag, goes out of the
# picture. The selection, still floating, draws its centre mark (a cross of 13
# pixels) over the marker's middle at every step of its marquee; putting it
# down leaves the marker whole where it was dropped, and nothing of the drag.
xdotool mousemove $((ox + 5)) $((oy + 5))
expect "$magenta" eq 1587 "the moved selection's centre mark"
menu_choose "Edit" "Deselect"
expect "$magenta" eq 1600 "the marker moved whole"
expect_box "$magenta" "$((ox + 160)) $((oy + 120)) $((ox + 200)) $((oy + 160))" "the marker where it was put down"
echo "$name: ok"
