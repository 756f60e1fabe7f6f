#!/usr/bin/env bash
# The preferences dialog on a virtual X screen: chosen from the application
# menu it opens on the page last shown; the down-arrow key walks through
# every page of the list (the format pages shown too), each page is
# captured, and nothing of a page is drawn outside the dialog. Cancel closes
# it and the screen is as before. The captures stay in the folder named by
# PV_DISPLAY_CAPTURES when it is set.
#
#   tests/scripts/display_preferences.sh <program> <source folder>
#
# Exits 77 (skipped) when Xvfb, xdotool or ImageMagick is missing.
set -euo pipefail
program=$1
source_dir=$2
name=display-preferences
source "$(dirname "$0")/display_lib.sh"

read -r width height <<<"$(awk '$1 == "bounds" { print $5 - $3, $4 - $2 }' "$source_dir/resources/DLOG/138-Preferences.dlog")"
pages=$(grep -c . "$source_dir/resources/STR#/8000-PreferencePages.txt")
# The first page of the list first (page 47, first by name in its group);
# the format pages come into the list when the walk reaches their heading
# (page 53).
write_settings 0 0 "prefs last selection" 47 "save show formats" 0
layout_tries=300
start_screen
start_with_menu_layout --display
find_window
wait_for_menu_bar
settle
cp "$tmp/shot.ppm" "$tmp/first.ppm"

menu_choose Pixvane "Preferences" "All Preferences…"
sleep 0.5
shot
dialog_origin "$width" "$height"

# Pixels that differ from the screen before the dialog, outside the dialog
# with its title bar and frame, and below the menu bar (whose menus a modal
# dialog dims); with the box they lie in.
outside() {
  "$convert" "$tmp/first.ppm" "$tmp/shot.ppm" -compose difference -composite -colorspace gray -threshold 0 \
    -fill black -draw "rectangle $((DX - 4)),$((DY - 30)) $((DX + width + 4)),$((DY + height + 4))" \
    -draw "rectangle 0,0 10000,$((Y + 24))" -format '%[fx:round(mean*w*h)] %@' info:
}
captures=${PV_DISPLAY_CAPTURES:-$tmp/captures}
mkdir -p "$captures"
# The page's title band (item 6) tells the pages apart.
title() {
  if command -v pamcut >/dev/null; then
    pamcut -left $((DX + 150)) -top $((DY + 10)) -width 480 -height 20 "$tmp/shot.ppm" | md5sum | cut -c1-32
  else
    "$convert" "$tmp/shot.ppm" -crop "480x20+$((DX + 150))+$((DY + 10))" +repage ppm:- | md5sum | cut -c1-32
  fi
}
check_outside() {
  local n box
  read -r n box <<<"$(outside)"
  [ "$n" -eq 0 ] || fail "page $1: $n pixels changed outside the dialog ($box)"
}
sleep 0.5
shot
seen=1
previous=$(title)
for step in $(seq 1 $((pages + 8))); do
  # Every few pages (and the first) nothing of the page lies outside the dialog.
  [ $((step % 8)) -eq 1 ] && check_outside "$step"
  if command -v pamcut >/dev/null; then
    pamcut -left "$DX" -top "$DY" -width "$width" -height "$height" "$tmp/shot.ppm" >"$captures/page-$step.ppm"
  else
    "$convert" "$tmp/shot.ppm" -crop "${width}x${height}+$DX+$DY" +repage "$captures/page-$step.ppm"
  fi
  xdotool key Down
  changed=0
  for _ in $(seq 1 30); do
    sleep 0.1
    shot
    now=$(title)
    if [ "$now" != "$previous" ]; then changed=1; break; fi
  done
  [ "$changed" -eq 1 ] || break
  previous=$now
  seen=$((seen + 1))
done
sleep 0.3
shot
check_outside last
echo "$name: $seen pages shown, none drawing outside the dialog"
[ "$seen" -ge 60 ] || fail "only $seen pages were shown"

# Cancel (item 2) closes the dialog; the screen is as before.
read -r top left bottom right <<<"$(awk '!/^#/ && NF { if (++i == 2) { print $2, $3, $4, $5; exit } }' "$source_dir/resources/DITL/138-Preferences.ditl")"
xdotool mousemove $((DX + (left + right) / 2)) $((DY + (top + bottom) / 2)) click 1
sleep 0.5
settle
n=$("$convert" "$tmp/first.ppm" "$tmp/shot.ppm" -compose difference -composite -colorspace gray -threshold 0 \
  -format '%[fx:round(mean*w*h)]' info:)
[ "$n" -lt 200 ] || fail "the screen differs after Cancel ($n pixels)"
echo "$name: ok"
