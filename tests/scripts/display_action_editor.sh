#!/usr/bin/env bash
# The action-list editor reached from a browser window, as a person reaches
# it: the last item of the tool bar's action popup ("New Action List…")
# opens the editor; a kind chosen from the available actions and added shows
# as a new row of the chosen actions; Cancel closes the editor and the
# browser shows as before.
#
#   tests/scripts/display_action_editor.sh <program>
#
# Exits 77 (skipped) when Xvfb, xdotool or ImageMagick is missing.
set -euo pipefail
program=$1
name=display-action-editor
source "$(dirname "$0")/display_lib.sh"

folder="$HOME/pictures/one"
mkdir -p "$folder"
"$convert" -size 40x30 "xc:rgb(20,140,90)" -type TrueColor "PNG24:$folder/a.png"
# The browser's content at 100, 100 of the screen (stored as v + 65536 h),
# its tool bar with the conversion controls and no icons before them.
write_settings 0 - "browser thumb width" 64 "browser thumb height" 64 "browser thumb x count" 4 \
  "browser thumb y count" 2 "browser show footer" 1 "browser show tools" 1 "browser width 1" 180 \
  "browser width 3" 0 "browser show drop area" 0 "browser add preview kind" 2 \
  "browser toolicon display kind" 0 "browser show conversion" 1 "browser icon count" 0 \
  "browser pos" $((100 * 65536 + 100))

start_screen
start_with_menu_layout --display "$folder"
find_window
wait_for_menu_bar
expect "rgb(20,140,90)" ge 500 "the thumbnail"
settle
cp "$tmp/shot.ppm" "$tmp/first.ppm"

# The action popup spans 96 to 296 across and 10 to 30 down the content.
seen=$(wc -l <"$layout")
xdotool mousemove $((X + 100 + 196)) $((Y + 100 + 20)) mousedown 1
read -r px py <<<"$(layout_point menu "*" "New Action List…" "$seen")"
sleep 0.2
xdotool mousemove $((X + px)) $((Y + py))
sleep 0.3
xdotool mouseup 1
expect_change "the popup's last item opens a window"
settle
# The editor's content is 520 x 320.
dialog_origin 520 320

# Waits until the region of the screen differs from (ne) or equals (eq)
# the reference picture.
region_is() {
  local op=$1 reference=$2 region=$3 what=$4 end=$((SECONDS + step_wait)) d
  while :; do
    shot
    d=$(differing_pixels "$reference" "$tmp/shot.ppm" "$region")
    case "$op" in
      ne) [ "$d" != "0" ] && [ "$d" != "-1" ] && break ;;
      eq) [ "$d" = "0" ] && break ;;
    esac
    [ "$SECONDS" -ge "$end" ] && fail "$what: $d pixels differ"
    sleep 0.2
  done
  echo "$name: $what ($d pixels differ)"
}

# The chosen actions (item 6, 13 to 239 across, 28 to 228 down) are empty;
# the first available kind (item 7 from 281, its first row) and Add (item 9
# at 280 to 360, 236 to 256).
chosen="226x200+$((DX + 13))+$((DY + 28))"
cp "$tmp/shot.ppm" "$tmp/open.ppm"
xdotool mousemove $((DX + 330)) $((DY + 36)) click 1
sleep 0.3
xdotool mousemove $((DX + 320)) $((DY + 246)) click 1
region_is ne "$tmp/open.ppm" "$chosen" "Add puts the kind into the chosen actions"

# Cancel (item 2 at 336 to 416, 286 to 306): the editor goes, and where it
# was the browser shows as before it opened.
xdotool mousemove $((DX + 376)) $((DY + 296)) click 1
region_is eq "$tmp/first.ppm" "520x320+$DX+$DY" "Cancel closes the editor"
kill -0 "$app_pid" 2>/dev/null || fail "the program ended"
echo "$name: ok"
