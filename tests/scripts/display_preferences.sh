#!/usr/bin/env bash
# The preferences dialog on a virtual X screen: chosen from the application
# menu it opens on the page last shown; the down-arrow key walks through
# every page of the list (the format pages shown too), each page is
# captured, nothing of a page is drawn outside the dialog and no row of the
# page list is drawn over the list's scroll bar. Cancel closes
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
# with its title bar and frame (left top right bottom, inclusive), and below
# the menu bar (rows 0 to Y + 24, whose menus a modal dialog dims).
frame_l=$((DX - 4)) frame_t=$((DY - 30)) frame_r=$((DX + width + 4)) frame_b=$((DY + height + 4))
outside_box() {
  "$convert" "$tmp/first.ppm" "$tmp/shot.ppm" -compose difference -composite -colorspace gray -threshold 0 \
    -fill black -draw "rectangle $frame_l,$frame_t $frame_r,$frame_b" \
    -draw "rectangle 0,0 10000,$((Y + 24))" -format '%[fx:round(mean*w*h)] %@' info:
}
# The screen grabber counts them without a start of ImageMagick on the whole
# screen: the pixels that differ anywhere, less those of the menu bar's rows
# and those of the dialog's rectangle below them. ImageMagick's difference
# made grey and thresholded at 0 marks each pixel that differs in any
# channel, as the grabber's count does; when some lie outside, ImageMagick
# gives the box they lie in.
outside() {
  local all bar dialog top=$((Y + 25))
  [ "$frame_t" -gt "$top" ] && top=$frame_t
  differing_pixels_v "$tmp/first.ppm" "$tmp/shot.ppm"
  all=$reply
  differing_pixels_v "$tmp/first.ppm" "$tmp/shot.ppm" "1600x$((Y + 25))+0+0"
  bar=$reply
  differing_pixels_v "$tmp/first.ppm" "$tmp/shot.ppm" "$((frame_r - frame_l + 1))x$((frame_b - top + 1))+$frame_l+$top"
  dialog=$reply
  if [ "$all" -lt 0 ] || [ "$bar" -lt 0 ] || [ "$dialog" -lt 0 ]; then
    outside_box
  elif [ $((all - bar - dialog)) -eq 0 ]; then
    echo 0
  else
    outside_box
  fi
}
captures=${PV_DISPLAY_CAPTURES:-$tmp/captures}
mkdir -p "$captures"
# The page's title band (item 6) tells the pages apart: the grabber's sum of
# its pixels in `reply`.
title() {
  if [ -n "$grab_pid" ]; then
    ask sum "$tmp/shot.ppm" $((DX + 150)) $((DY + 10)) 480 20
  else
    reply=$("$convert" "$tmp/shot.ppm" -crop "480x20+$((DX + 150))+$((DY + 10))" +repage ppm:- | md5sum)
  fi
}
# The dialog's content as a picture of its own, in the captures' folder.
capture() {
  if [ -n "$grab_pid" ]; then
    ask cut "$tmp/shot.ppm" "$DX" "$DY" "$width" "$height" "$captures/page-$1.ppm"
    [ "$reply" = ok ] || fail "page $1: no capture ($reply)"
  else
    "$convert" "$tmp/shot.ppm" -crop "${width}x${height}+$DX+$DY" +repage "$captures/page-$1.ppm"
  fi
}
# The page list (item 5) keeps its rows off its scroll bar: the bar's inner
# columns next to the rows (its thumb and track, never dark) carry no dark
# pixel of a long, twice-indented name.
read -r list_top list_left list_bottom list_right <<<"$(awk '!/^#/ && NF { if (++i == 5) { print $2, $3, $4, $5; exit } }' "$source_dir/resources/DITL/138-Preferences.ditl")"
check_list_bar() {
  local n
  n=$("$convert" "$captures/page-$1.ppm" -crop "3x$((list_bottom - list_top))+$((list_right - 15))+$list_top" +repage \
    -colorspace gray -threshold 50% -negate -format '%[fx:round(mean*w*h)]' info:)
  [ "$n" -eq 0 ] || fail "page $1: $n dark pixels of the page list over its scroll bar"
}
check_outside() {
  local n box
  read -r n box <<<"$(outside)"
  [ "$n" -eq 0 ] || fail "page $1: $n pixels changed outside the dialog ($box)"
}
sleep 0.5
shot
seen=1
title
previous=$reply
for ((step = 1; step <= pages + 8; step++)); do
  # Every few pages (and the first) nothing of the page lies outside the dialog.
  [ $((step % 8)) -eq 1 ] && check_outside "$step"
  capture "$step"
  check_list_bar "$step"
  xdotool key Down
  # The walk ends where Down changes the page no more: up to the sixty
  # pages it must show, a slow page is waited for as long as any step;
  # beyond them five seconds tell the list's end.
  changed=0
  end=$((SECONDS + (seen < 60 ? step_wait : 5)))
  while [ "$SECONDS" -lt "$end" ]; do
    nap 0.1
    shot
    title
    now=$reply
    if [ "$now" != "$previous" ]; then changed=1; break; fi
  done
  [ "$changed" -eq 1 ] || break
  previous=$now
  seen=$((seen + 1))
done
settle
check_outside last
echo "$name: $seen pages shown, none drawing outside the dialog"
[ "$seen" -ge 60 ] || fail "only $seen pages were shown"

# Cancel (item 2) closes the dialog; the screen is as before.
read -r top left bottom right <<<"$(awk '!/^#/ && NF { if (++i == 2) { print $2, $3, $4, $5; exit } }' "$source_dir/resources/DITL/138-Preferences.ditl")"
xdotool mousemove $((DX + (left + right) / 2)) $((DY + (top + bottom) / 2)) click 1
# The pixels that differ in any channel (ImageMagick's difference made grey
# and thresholded at 0), counted by the grabber, once the dialog is gone.
wait_for_measure lt 200 differing_pixels "$tmp/first.ppm" "$tmp/shot.ppm" || true
settle
n=$(differing_pixels "$tmp/first.ppm" "$tmp/shot.ppm")
[ "$n" -ge 0 ] && [ "$n" -lt 200 ] || fail "the screen differs after Cancel ($n pixels)"
echo "$name: ok"
