#!/usr/bin/env bash
# A JPEG file with a GPS position written by exiftool, in a browser window
# with the EXIF details on. Pressing the GPS mark's bottom right corner
# pops up the speeds; letting go on the third one shows the position on
# the web map (a stand-in xdg-open records the address it is given); a
# second press let go beside the menu shows nothing.
#
#   tests/scripts/display_browser_gps_speed.sh <program>
#
# Exits 77 (skipped) when Xvfb, xdotool, ImageMagick or exiftool is missing.
set -euo pipefail
program=$1
name=display-browser-gps-speed
source "$(dirname "$0")/display_lib.sh"
command -v exiftool >/dev/null || { echo "$name: exiftool missing"; exit 77; }

folder="$HOME/pictures/trip"
mkdir -p "$folder" "$tmp/bin"
printf '#!/bin/sh\nprintf "%%s\\n" "$*" >> "%s/opened.log"\n' "$tmp" >"$tmp/bin/xdg-open"
chmod +x "$tmp/bin/xdg-open"
export PATH="$tmp/bin:$PATH"
blue="rgb(30,40,200)"
"$convert" -size 48x36 "xc:$blue" -quality 98 "$folder/a.jpg"
exiftool -q -overwrite_original -GPSLatitude=48.5 -GPSLatitudeRef=N -GPSLongitude=9.1 -GPSLongitudeRef=E \
  -- "$folder/a.jpg" >/dev/null 2>&1 || fail "exiftool could not prepare the file"
write_settings 0 - "browser thumb width" 100 "browser thumb height" 100 "browser thumb x count" 4 \
  "browser thumb y count" 3 "browser show footer" 1 "browser show tools" 1 "browser width 1" 180 \
  "browser width 3" 0 "browser show drop area" 0 "browser add preview kind" 2 "browser thumb enlarge" 0 \
  "browser exif details" 1
start_screen
"$program" --display "$folder" </dev/null >"$tmp/program.log" 2>&1 &
app_pid=$!
find_window
wait_for_menu_bar
expect "$blue" ge 1000 "the thumbnail"
read -r bx by bw bh <<<"$(box_of_colour "$blue" 0)"
red="rgb(216,58,46)"
# The mark stands above and right of the thumbnail, in the cell's top right
# corner; the menu bar holds a red symbol of its own, so look below it.
left=$((bx - 20)) top=$((by - 40))
mark=""
mark_shown() {
  shot
  mark=$("$convert" "$tmp/shot.ppm" -crop "120x40+$left+$top" +repage -fill black +opaque "$red" \
    -fill white -opaque "$red" -trim -format '%X %Y %w %h' info: 2>/dev/null | tr -d '+')
  case "$mark" in "" | "0 0 1 1" | *" 0 0") mark="" ;; esac
  [ -n "$mark" ]
}
wait_until mark_shown || true
[ -n "$mark" ] || fail "no GPS mark over a.jpg"
read -r mx my mw mh <<<"$mark"
x=$((left + mx + mw - 2)) y=$((top + my + mh - 2))
# The menu's first speeds lie below the press: black text on white where
# the cell showed only its background.
dark_under() { count_in "rgb(0,0,0)" 40 $((x - 30)) $((y + 2)) 60 70; }
shot
before=$(dark_under)
xdotool mousemove "$x" "$y"
nap 0.3
xdotool mousedown 1
shown=0
menu_shown() { shot; now=$(dark_under); [ "$now" -gt $((before + 60)) ]; }
wait_until menu_shown && shown=1
[ "$shown" = 1 ] || { xdotool mouseup 1; fail "no speed menu under the mark ($before, then $now dark pixels)"; }
# Items are 18 pixels high and the first one's top lies 8 above the press.
xdotool mousemove "$x" $((y + 2 * 18 + 1))
nap 0.3
xdotool mouseup 1
wait_until test -s "$tmp/opened.log" || true
[ -s "$tmp/opened.log" ] || fail "choosing a speed showed no map"
grep -q "48.500000,9.100000" "$tmp/opened.log" || fail "the map shows another place: $(cat "$tmp/opened.log")"
# Dismissed: pressed in the corner again, let go far beside the menu.
nap 1
xdotool mousemove "$x" "$y"
nap 0.3
xdotool mousedown 1
nap 1
xdotool mousemove 5 $((y + 300))
nap 0.3
xdotool mouseup 1
nap 2
[ "$(wc -l <"$tmp/opened.log")" -eq 1 ] || fail "a dismissed speed menu showed the map: $(cat "$tmp/opened.log")"
echo "$name: the speed menu opens at the mark's corner; a chosen speed shows the map, a dismissed menu nothing"
