#!/usr/bin/env bash
# Two blue JPEG files, one with a GPS position written by exiftool, shown in
# a browser window with the EXIF details on: once the idle pass has read the
# files' details, the GPS mark (red and black) stands at the top right of
# the positioned file's cell and of no other.
#
#   tests/scripts/display_browser_marks.sh <program>
#
# Exits 77 (skipped) when Xvfb, xdotool, ImageMagick or exiftool is missing.
set -euo pipefail
program=$1
name=display-browser-marks
source "$(dirname "$0")/display_lib.sh"
command -v exiftool >/dev/null || { echo "$name: exiftool missing"; exit 77; }

folder="$HOME/pictures/trip"
mkdir -p "$folder"
blue="rgb(30,40,200)"
"$convert" -size 48x36 "xc:$blue" -quality 98 "$folder/a.jpg"
"$convert" -size 48x36 "xc:$blue" -quality 98 "$folder/b.jpg"
exiftool -q -overwrite_original -GPSLatitude=48.5 -GPSLatitudeRef=N -GPSLongitude=9.1 -GPSLongitudeRef=E \
  -- "$folder/a.jpg" >/dev/null 2>&1 || fail "exiftool could not prepare the file"
write_settings 0 - "browser thumb width" 64 "browser thumb height" 64 "browser thumb x count" 4 \
  "browser thumb y count" 3 "browser show footer" 1 "browser show tools" 1 "browser width 1" 180 \
  "browser width 3" 0 "browser show drop area" 0 "browser add preview kind" 2 "browser thumb enlarge" 0 \
  "browser exif details" 1
start_screen
"$program" --display "$folder" </dev/null >"$tmp/program.log" 2>&1 &
app_pid=$!
find_window
wait_for_menu_bar
expect "$blue" ge 2000 "both thumbnails"
read -r bx by bw bh <<<"$(box_of_colour "$blue" 0)"
mid=$((bx + bw / 2))
red="rgb(216,58,46)"
# The strip above the two thumbnails: a.jpg's half, then b.jpg's.
marked=0 unmarked=0
end=$((SECONDS + step_wait))
while :; do
  shot
  marked=$(count_in "$red" 0 $((bx - 4)) $((by - 18)) $((mid - bx + 4)) 18)
  unmarked=$(count_in "$red" 0 "$mid" $((by - 18)) $((bw / 2 + 12)) 18)
  [ "$marked" -ge 3 ] || [ "$SECONDS" -ge "$end" ] && break
  nap 0.25
done
[ "$marked" -ge 3 ] || fail "no GPS mark over a.jpg ($marked red pixels; box $bx $by $bw $bh)"
[ "$unmarked" -eq 0 ] || fail "a GPS mark over b.jpg ($unmarked red pixels)"
echo "$name: the GPS mark shows over the positioned file only"
