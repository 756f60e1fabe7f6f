#!/usr/bin/env bash
# Image > Duplicate in a real window, with a picture whose name Mac Roman
# cannot hold: the dialog offers that name with " copy" after it, and the
# copy, taken with Return, is listed in the Window menu under that whole
# name, its window showing the picture.
#
#   tests/scripts/display_duplicate_names.sh <program>
#
# Exits 77 (skipped) when Xvfb, xdotool or ImageMagick is missing.
set -euo pipefail
program=$1
name=display-duplicate-names
source "$(dirname "$0")/display_lib.sh"

pictures="$HOME/pictures"
mkdir -p "$pictures"
base=$'\xd0\x93\xd0\xb0\xd0\xb2\xd0\xb0\xd0\xbd\xd1\x8c \xe6\xb8\xaf'
"$convert" -size 300x200 "xc:$red" -type TrueColor "PNG24:$pictures/$base.png"

start_screen
start_with_menu_layout "$pictures/$base.png"
find_window
wait_for_menu_bar
expect "$red" ge 60000 "the picture in front"
settle
menu_choose "Image" "Duplicate"
expect_change "Duplicate asks for the copy's name"
settle
xdotool key Return
# The copy's window in front, showing the picture.
expect "$red" ge 60000 "the copy's window shows the picture"
read -r x y <<<"$(layout_point bar "" "Window")"
seen=$(wc -l <"$layout")
xdotool mousemove $((X + x)) $((Y + y)) mousedown 1
layout_point menu "Window" "$base.png copy (RGB)" "$seen" >/dev/null
echo "$name: the Window menu lists $base.png copy"
xdotool mouseup 1
nap 0.3
xdotool key Escape
grep -q "not available" "$tmp/program.log" && fail "a step said it is not available"
echo "$name: ok"
