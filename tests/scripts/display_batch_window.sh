#!/usr/bin/env bash
# The batch window on a virtual X screen: chosen from the File menu it shows
# its two lists with the focus ring around the source list, the source list
# at the home folder (its folders are listed; Command-Shift-H keeps it
# there), Down selects the first row, and the screenshot is kept as
# $TMPDIR/display-batch-window.png.
#
#   tests/scripts/display_batch_window.sh <program>
#
# Exits 77 (skipped) when Xvfb, xdotool or ImageMagick is missing.
set -euo pipefail
program=$1
name=display-batch-window
source "$(dirname "$0")/display_lib.sh"
step_wait=${step_wait:-30}

ring="rgb(51,102,204)"        # the focus ring of the focused list
selected="rgb(153,153,255)"   # a selected row: the highlight blue lightened

mkdir -p "$HOME/Bilder" "$HOME/Vorlagen"
"$convert" -size 40x30 xc:red "$HOME/Bilder/rot.png"
write_settings 0 0 "batch width" 520 "batch height" 404 "batch kind" 1

start_screen
start_with_menu_layout
find_window
wait_for_menu_bar
menu_choose File "Batch Conversion…"
expect "$ring" ge 800 "the batch window shows the focus ring around its source list"
settle
# The lists start at the home folder (its folders Bilder and Vorlagen are
# listed); Command-Shift-H goes there too and leaves it shown.
xdotool key ctrl+shift+h
settle
xdotool key Down
expect "$selected" ge 1500 "Down selects the first row of the source list"
"$convert" "$tmp/shot.ppm" "${TMPDIR:-/tmp}/$name.png"
echo "$name: screenshot in ${TMPDIR:-/tmp}/$name.png"
