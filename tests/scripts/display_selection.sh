#!/usr/bin/env bash
# Selections and the hand on a virtual X screen: on the 3000 x 2000 test
# image the rectangle marquee is dragged at 100 %, 200 % and 50 % and the
# marching ants must run exactly along the dragged rectangle's edges; the
# hand drags the view to the image's far corner and back; a selection around
# the magenta marker moves its pixels by one pixel with the right arrow and
# by ten with Page Down, and one Undo puts the marker back.
#
#   tests/scripts/display_selection.sh <program>
#
# Exits 77 (skipped) when Xvfb, xdotool or ImageMagick is missing.
set -euo pipefail
program=$1
name=display-selection
source "$(dirname "$0")/display_lib.sh"

# Settings: no first-steps dialog; the arrow keys move the selection's
# pixels and clear the place they leave (one undo level); the marquee
# without its handles and centre mark, so that the ants alone show.
write_settings 0 - "edit cursor move content of selection" 1 "edit remove selection" 1 \
  "edit show selection frame" 1 "edit show anchor" 0

# Waits until the colour's box is the expected one.
expect_box() {
  local colour=$1 want=$2 what=$3 got="" end=$((SECONDS + step_wait))
  while :; do
    shot
    box_of_v "$colour"
    got=$reply
    [ "$got" = "$want" ] || [ "$SECONDS" -ge "$end" ] && break
    nap 0.2
  done
  echo "$name: $what: $got"
  [ "$got" = "$want" ] || fail "$what: expected $want"
}
# Pixels of the screenshot inside the rectangle (l t r b, exclusive) that are
# not the backdrop colour, in `reply` (asked without a subshell).
marked() {
  local w=$(($3 - $1)) h=$(($4 - $2))
  count_in_v "$backdrop" 0 "$1" "$2" "$w" "$h"
  reply=$((w * h - reply))
}
drag() {
  local steps=() s
  for s in 1 2 3 4; do
    steps+=(mousemove $(($1 + ($3 - $1) * s / 4)) $(($2 + ($4 - $2) * s / 4)) sleep 0.1)
  done
  xdotool mousemove "$1" "$2" mousedown 1 sleep 0.2 "${steps[@]}" sleep 0.2 mouseup 1 sleep 0.4
}
# Drags the marquee from image pixel (x0, y0) to (x1, y1) at the zoom in
# percent, with the red corner at screen (ox, oy), and checks that the ants
# run along the edges of the window rectangle and nowhere inside it.
marquee_at() {
  local zoom=$1 x0=$2 y0=$3 x1=$4 y1=$5
  local l=$((ox + x0 * zoom / 100)) t=$((oy + y0 * zoom / 100))
  local r=$((ox + x1 * zoom / 100)) b=$((oy + y1 * zoom / 100))
  xdotool key Escape
  drag "$l" "$t" "$r" "$b"
  local edge="" inner=0 left=0 right=0 top=0 bottom=0
  local end=$((SECONDS + step_wait))
  while :; do
    shot
    marked "$l" "$t" $((l + 1)) "$b"
    left=$reply
    marked $((r - 1)) "$t" "$r" "$b"
    right=$reply
    marked "$l" "$t" "$r" $((t + 1))
    top=$reply
    marked "$l" $((b - 1)) "$r" "$b"
    bottom=$reply
    marked $((l + 1)) $((t + 1)) $((r - 1)) $((b - 1))
    inner=$reply
    edge="$left $right $top $bottom"
    [ "$left" -gt 0 ] && [ "$right" -gt 0 ] && [ "$top" -gt 0 ] && [ "$bottom" -gt 0 ] && [ "$inner" -eq 0 ] && break
    [ "$SECONDS" -ge "$end" ] && break
    nap 0.2
  done
  echo "$name: ants at $zoom % on the edges (left right top bottom): $edge, inside: $inner"
  [ "$left" -gt 0 ] && [ "$right" -gt 0 ] && [ "$top" -gt 0 ] && [ "$bottom" -gt 0 ] || fail "no ants on an edge at $zoom %"
  [ "$inner" -eq 0 ] || fail "ants inside the selection at $zoom %"
  # Nothing marked just outside the rectangle either.
  marked $((l - 3)) $((t + 2)) $((l - 1)) $((b - 2))
  [ "$reply" -eq 0 ] || fail "ants left of the selection at $zoom %"
  marked $((r + 1)) $((t + 2)) $((r + 3)) $((b - 2))
  [ "$reply" -eq 0 ] || fail "ants right of the selection at $zoom %"
}
# Back to the image's top-left corner (without a selection the page keys
# scroll).
home() {
  xdotool key Escape
  # Eight times Page Up and Home, from one xdotool.
  xdotool key Prior Home Prior Home Prior Home Prior Home Prior Home Prior Home Prior Home Prior Home
}
origin() {
  shot
  box_of_v "$red"
  read -r ox oy _ _ <<<"$reply"
}
# Clicks the zoom control at x (from the window's left) n times, 0.3 s
# apart, from one xdotool.
zoom_clicks() {
  local clicks=() i
  for ((i = 0; i < $2; i++)); do clicks+=(click 1 sleep 0.3); done
  xdotool mousemove $((X + $1)) $((Y + H - 15)) "${clicks[@]}"
}

start_screen
make_corner_image "$tmp/large.png"
"$program" --display "$tmp/large.png" </dev/null >"$tmp/program.log" 2>&1 &
app_pid=$!
find_window
wait_for_menu_bar
expect "$red" eq 10000 "the image's corner at 100 %"
origin
xdotool mousemove $((ox + 300)) $((oy + 300)) key m

# 1. The marquee at 100 %, 200 % and 50 %.
marquee_at 100 150 150 250 220
zoom_clicks 76 2
home
expect "$red" eq 40000 "the corner at 200 %"
origin
marquee_at 200 120 120 190 170
zoom_clicks 57 5
home
expect "$red" eq 2500 "the corner at 50 %"
origin
marquee_at 50 300 300 500 460
zoom_clicks 76 3
home
expect "$red" eq 10000 "the corner back at 100 %"
xdotool key Escape

# 2. The hand to the far corner and back.
origin
xdotool mousemove $((ox + 300)) $((oy + 300)) key h
for ((i = 0; i < 8; i++)); do
  drag $((X + W - 80)) $((Y + H - 80)) $((X + 80)) $((Y + 120))
  shot
  count_v "$green"
  [ "$reply" -eq 10000 ] && break
done
expect "$green" eq 10000 "the hand reached the far corner"
expect "$red" eq 0 "the near corner left the view"
for ((i = 0; i < 8; i++)); do
  drag $((X + 80)) $((Y + 120)) $((X + W - 80)) $((Y + H - 80))
  shot
  count_v "$red"
  [ "$reply" -eq 10000 ] && break
done
expect "$red" eq 10000 "the hand brought the near corner back"

# 3. The arrow keys move a selection around the magenta marker.
origin
box_of_v "$magenta"
read -r ml mt mr mb <<<"$reply"
[ "$ml $mt $mr $mb" = "$((ox + 680)) $((oy + 380)) $((ox + 720)) $((oy + 420))" ] || fail "the marker is not where it was drawn"
xdotool mousemove $((ox + 600)) $((oy + 300)) key m
drag $((ox + 670)) $((oy + 370)) $((ox + 730)) $((oy + 430))
xdotool key Right
expect_box "$magenta" "$((ml + 1)) $mt $((mr + 1)) $mb" "the right arrow moved the pixels by one"
xdotool key Next
expect_box "$magenta" "$((ml + 1)) $((mt + 10)) $((mr + 1)) $((mb + 10))" "Page Down moved them by ten"
xdotool key ctrl+z
expect_box "$magenta" "$ml $mt $mr $mb" "one Undo put the marker back"
echo "$name: every step showed its change"
