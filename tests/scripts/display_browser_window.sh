#!/usr/bin/env bash
# The browser window as a person uses it with the mouse on a virtual X screen
# (under a window manager when one is installed): the window opens below the
# menu bar and its title bar drags it; a click on a menu title opens the menu
# and a second click on an item chooses it; a file dragged from the browser
# onto an image window opens; the Convert button of the tool bar converts the
# selection into a subfolder.
#
#   tests/scripts/display_browser_window.sh <program>
#
# Exits 77 (skipped) when Xvfb, xdotool or ImageMagick is missing.
set -euo pipefail
program=$1
name=display-browser-window
source "$(dirname "$0")/display_lib.sh"
step_wait=${step_wait:-30}

folder="$HOME/pictures/drag"
mkdir -p "$folder"
thumb="rgb(230,60,40)"     # the file of the browser
picture="rgb(40,200,120)"  # the image window's picture
"$convert" -size 200x150 "xc:$thumb" -type TrueColor "PNG24:$folder/a.png"
"$convert" -size 400x300 "xc:$picture" -type TrueColor "PNG24:$HOME/open.png"

# Thumbnails of 64 pixels, four across; the tool bar with large symbols, none
# of them, and the conversion controls (Convert into Subfolder).
write_settings 0 0 "browser thumb width" 64 "browser thumb height" 64 "browser thumb x count" 4 \
  "browser thumb y count" 2 "browser show footer" 1 "browser show tools" 1 "browser width 1" 180 \
  "browser width 3" 0 "browser show drop area" 0 "browser thumb enlarge" 0 "browser show conversion" 1 \
  "browser toolicon display kind" 0 "browser icon count" 0 "browser convert mode" 0 \
  "batch converted files name" "Converted" "batch destination format" 26

start_screen
# A window manager as a desktop has one, when installed.
for wm in ${PV_TEST_WM-openbox}; do
  if command -v "$wm" >/dev/null; then
    "$wm" >/dev/null 2>&1 &
    # Running once it has named itself on the root window.
    for ((i = 0; i < 100; i++)); do
      xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
      nap 0.1
    done
    echo "$name: window manager $wm"
    break
  fi
done
start_with_menu_layout "$folder"
# The program's window, framed by the window manager: its place on the
# screen from the whole tree (the second geometry is the absolute one).
geometry=""
for ((i = 0; i < 600; i++)); do
  kill -0 "$app_pid" 2>/dev/null || fail "the program ended"
  geometry=$(xwininfo -root -tree 2>/dev/null |
    sed -n 's/.*"Pixvane": .*  \([0-9]*\)x\([0-9]*\)+-*[0-9]*+-*[0-9]*  +\([0-9]*\)+\([0-9]*\).*/\1 \2 \3 \4/p' | head -n 1 || true)
  [ -n "$geometry" ] && break
  nap 0.1
done
[ -n "$geometry" ] || fail "no window"
read -r W H X Y <<<"$geometry"
wait_for_menu_bar
# Where the window manager put the window, once it has framed it.
geometry=$(xwininfo -root -tree 2>/dev/null |
  sed -n 's/.*"Pixvane": .*  \([0-9]*\)x\([0-9]*\)+-*[0-9]*+-*[0-9]*  +\([0-9]*\)+\([0-9]*\).*/\1 \2 \3 \4/p' | head -n 1 || true)
[ -n "$geometry" ] && read -r W H X Y <<<"$geometry"
echo "$name: the program's window at $X,$Y (${W}x$H)"
expect "$thumb" ge 1500 "the thumbnail"
settle

# ---- The title bar: the browser's title bar lies below the menu bar (22
# pixels), its content from 47 down; pressed there and dragged 500 pixels
# right and 300 down (out of the way of the image window opened later), the
# window follows.
read -r bx by _ _ <<<"$(box_of_colour "$thumb" 0)"
xdotool mousemove $((X + 300)) $((Y + 35)) mousedown 1
for step in 1 2 3 4 5; do
  xdotool mousemove $((X + 300 + 100 * step)) $((Y + 35 + 60 * step))
  nap 0.05
done
# The window moves at the release (nothing shows while it is held): the
# program follows the queued moves up to the release however late it reads
# them.
xdotool mouseup 1
end=$((SECONDS + step_wait))
while :; do
  shot
  box_of_colour_v "$thumb" 0
  read -r nx ny _ _ <<<"$reply"
  [ "$nx" != none ] && [ "$nx" -eq $((bx + 500)) ] && [ "$ny" -eq $((by + 300)) ] && break
  [ "$SECONDS" -ge "$end" ] && break
  nap 0.2
done
[ "$nx" != none ] && [ "$nx" -eq $((bx + 500)) ] && [ "$ny" -eq $((by + 300)) ] ||
  fail "the window did not follow its title bar: thumbnail at $nx,$ny, was $bx,$by"
echo "$name: the title bar dragged the window by 500,300"
bx=$nx by=$ny

# ---- Convert: the browser's content now starts at (503, 347) of the
# program's window; select the thumbnail (its box is in screen
# coordinates), then the Convert button (80 x 20 at 306, 10 of the content).
xdotool mousemove $((bx + 10)) $((by + 10)) click 1
nap 0.5
xdotool mousemove $((X + 503 + 346)) $((Y + 347 + 20)) click 1
end=$((SECONDS + step_wait))
until compgen -G "$folder/Converted/a.*" >/dev/null || [ "$SECONDS" -ge "$end" ]; do nap 0.2; done
converted=$(compgen -G "$folder/Converted/a.*" | head -n 1 || true)
[ -n "$converted" ] || fail "Convert made no file in $folder/Converted ($(ls -A "$folder" | tr '\n' ' '))"
wait_for_reading "$converted" '%wx%h' 200x150 || fail "the converted file is not the picture (${got:-unreadable})"
echo "$name: Convert made $(basename "$converted")"

# ---- A menu by two clicks: a click on the File title opens the menu, which
# stays open; a click on "Open…" chooses it (the open dialog shows).
shot
cp "$tmp/shot.ppm" "$tmp/before-menu.ppm"
read -r x y <<<"$(layout_point bar "" File)"
seen=$(wc -l <"$layout")
xdotool mousemove $((X + x)) $((Y + y)) click 1
read -r ix iy <<<"$(layout_point menu File "Open…" "$seen")"
wait_for_measure ge 2001 differing_pixels "$tmp/before-menu.ppm" "$tmp/shot.ppm" ||
  fail "the menu did not show after the click on its title"
nap 0.5
xdotool mousemove $((X + ix)) $((Y + iy))
nap 0.3
shot
differing_pixels_v "$tmp/before-menu.ppm" "$tmp/shot.ppm"
[ "$reply" -gt 2000 ] || fail "the menu did not stay open after the click on its title"
xdotool click 1
expect_change "the open dialog after the second click"
settle
xdotool key Escape
expect_change "Escape closes the open dialog"
settle

# ---- A drag onto an image window: the image opened (handed to the running
# program), the thumbnail dragged onto its picture opens the file.
"$program" "$HOME/open.png" </dev/null >>"$tmp/program.log" 2>&1 || true
expect "$picture" ge 60000 "the image window"
read -r px py pw ph <<<"$(box_of_colour "$picture" 0)"
shot
box_of_colour_v "$thumb" 0
read -r bx by _ _ <<<"$reply"
[ "$bx" != none ] || fail "the thumbnail is hidden by the image window"
xdotool mousemove $((bx + 20)) $((by + 20)) click 1
nap 0.6
xdotool mousedown 1
nap 0.8
for step in 1 2 3 4 5 6 7 8; do
  [ "$step" -eq 8 ] && grab "$tmp/held.ppm"
  xdotool mousemove $((bx + 20 + (px + pw / 2 - bx - 20) * step / 8)) $((by + 20 + (py + ph / 2 - by - 20) * step / 8))
  nap 0.1
done
drag_followed "the drag of the thumbnail is tracked"
xdotool mouseup 1
expect "$thumb" ge 29000 "the dropped file opened in its own window"
echo "$name: the file dropped on the image window opened"
