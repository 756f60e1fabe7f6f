#!/usr/bin/env bash
# The image-info palette on a virtual X screen for a phone's HEIC picture:
# the program starts on a HEIC file whose EXIF item holds a position (48.5
# degrees north, 9.25 east) with the palette open on its map tab, which must
# mark that position with its red cross, in the map's north-eastern quarter
# where the position lies. Without the file's EXIF the map has no mark.
#
#   tests/scripts/display_info_palette_heic.sh <program>
#
# Exits 77 (skipped) when Xvfb, xdotool, ImageMagick, exiftool or heif-enc
# is missing.
set -euo pipefail
program=$1
name=display-info-palette-heic
source "$(dirname "$0")/display_lib.sh"
for tool in /usr/bin/exiftool /usr/bin/heif-enc; do
  [ -x "$tool" ] || { echo "$name: $tool is missing"; exit 77; }
done

mark="rgb(221,8,6)"  # the palette's cross (QuickDraw's red)

write_settings 0 0 "show information window" 1 "display default info tab" 6 \
  "info last width" 500 "info last height" 262
start_screen
# A picture without red: the only red on the screen is the cross.
"$convert" -size 400x300 gradient:navy-teal -quality 92 "$tmp/camera.jpg"
/usr/bin/exiftool -q -overwrite_original -Make=Maker -GPSLatitude=48.5 -GPSLatitudeRef=N \
  -GPSLongitude=9.25 -GPSLongitudeRef=E "$tmp/camera.jpg"
/usr/bin/heif-enc -q 90 "$tmp/camera.jpg" -o "$tmp/phone.heic" >/dev/null
"$program" "$tmp/phone.heic" </dev/null >"$tmp/program.log" 2>&1 &
app_pid=$!
find_window
expect "$mark" ge 15 "the map marks the picture's position"
read -r cx cy cw ch <<<"$(box_of_colour "$mark")"
# The map's box, found as display_info_palette.sh finds it: its black frame
# above the oceans of the system's world map picture, or the pale sea of the
# drawn one; the map is twice as wide as high.
if [ -r /usr/share/xplanet/images/earth.jpg ]; then
  fuzz="8%"
  read -r mx oy mw oh <<<"$(box_of_colour "rgb(0,0,50)")"
  fuzz=0
  mx=$((mx - 1)) mw=$((mw + 2))
  my=""
  for ((y = oy; y >= oy - 60 && y >= 0; y--)); do
    if [ "$(count_in "rgb(0,0,0)" 0 "$mx" "$y" "$mw" 1)" -ge $((mw * 9 / 10)) ]; then my=$y; break; fi
  done
  [ -n "$my" ] || fail "no frame above the map's oceans at $mx,$oy"
  mh=$((mw / 2))
else
  read -r mx my mw mh <<<"$(box_of_colour "rgb(208,228,248)")"
fi
echo "$name: the cross spans ${cw}x$ch at $cx,$cy; the sea ${mw}x$mh at $mx,$my"
[ "$cw" -le 13 ] && [ "$ch" -le 13 ] || fail "the red mark is ${cw}x$ch, not a cross"
# 9.25 degrees east of the map's middle: 452 * 9.25 / 360 = 12 pixels; 48.5
# north of it: 226 * 48.5 / 180 = 61 pixels.
middle_x=$((mx + mw / 2)) middle_y=$((my + mh / 2))
centre_x=$((cx + cw / 2)) centre_y=$((cy + ch / 2))
dx=$((centre_x - middle_x)) dy=$((middle_y - centre_y))
echo "$name: the cross stands $dx pixels east and $dy north of the map's middle"
[ "$dx" -ge 6 ] && [ "$dx" -le 18 ] && [ "$dy" -ge 52 ] && [ "$dy" -le 70 ] ||
  fail "the cross stands $dx east, $dy north of the middle (about 12 and 61 expected)"
