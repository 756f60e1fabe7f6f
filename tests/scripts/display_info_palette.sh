#!/usr/bin/env bash
# The image-info palette on a virtual X screen: the program starts on a small
# image with the palette open on its map tab, which must show the world map;
# a click on the first tab must replace the map by the general rows.
#
#   tests/scripts/display_info_palette.sh <program>
#
# Exits 77 (skipped) when Xvfb, xdotool or ImageMagick is missing.
set -euo pipefail
program=$1
name=display-info-palette
source "$(dirname "$0")/display_lib.sh"

sea="rgb(208,228,248)"  # the map's sea

write_settings 0 0 "show information window" 1 "display default info tab" 6 \
  "info last width" 500 "info last height" 262
start_screen
"$convert" -size 400x300 "xc:$backdrop" -fill "$red" -draw "rectangle 0,0 99,99" -type TrueColor "$tmp/small.bmp"
"$program" "$tmp/small.bmp" </dev/null >"$tmp/program.log" 2>&1 &
app_pid=$!
find_window
expect "$red" ge 10000 "the image's corner"
if [ -r /usr/share/xplanet/images/earth.jpg ]; then
  # The system's world map picture: its dark blue oceans cover most of the
  # 452 x 226 map, from its left edge (longitude -180) to its right; the map's
  # black frame marks its top.
  sea="rgb(0,0,50)"
  fuzz="8%"
  expect "$sea" ge 40000 "the map tab shows the world map picture"
  read -r mx oy mw oh <<<"$(box_of_colour "$sea")"
  mx=$((mx - 1)) mw=$((mw + 2))
  my=""
  for ((y = oy; y >= oy - 60 && y >= 0; y--)); do
    if [ "$(count_in "rgb(0,0,0)" 0 "$mx" "$y" "$mw" 1)" -ge $((mw * 9 / 10)) ]; then my=$y; break; fi
  done
  [ -n "$my" ] || fail "no frame above the map's oceans at $mx,$oy"
  mh=$((mw / 2))
else
  # Without the picture: a grid of 30-degree lines over a pale sea, 452 x 226
  # less the grid lines.
  expect "$sea" ge 80000 "the map tab shows the world map"
  shot
  read -r mw mh mx my <<<"$("$convert" "$tmp/shot.ppm" -fill black +opaque "$sea" -fill white -opaque "$sea" \
    -format "%@" info: | sed 's/[x+]/ /g')"
fi
echo "$name: the map spans ${mw}x$mh at $mx,$my"
[ "$mw" -ge 440 ] && [ "$mh" -ge 220 ] || fail "the map spans ${mw}x$mh"
# The palette's content starts 24 pixels left of and above the map; the
# first tab is its leftmost seventh.
xdotool mousemove $((mx - 24 + 20)) $((my - 24 + 10)) click 1
expect "$sea" lt 100 "the general tab replaced the map"
echo "$name: the palette redrew for its tabs"
