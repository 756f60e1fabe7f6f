#!/usr/bin/env bash
# The JPEG options on a virtual X screen: opens a PNG, saves it through
# File > Save As as JPEG with "ask before saving" on, and checks with
# screenshots (judged by ImageMagick) that the options dialog shows the
# picture's middle uncompressed and, a little changed, compressed; dragging
# the quality slider to the left changes the compressed preview while the
# dialog is open; the triangle shows every option; Return writes the JPEG
# file at the slider's quality.
#
#   tests/scripts/display_jpeg_options.sh <program>
#
# Exits 77 (skipped) when Xvfb, xdotool or ImageMagick is missing.
set -euo pipefail
program=$1
name=display-jpeg-options
source "$(dirname "$0")/display_lib.sh"

mkdir -p "$HOME/pictures"
write_settings 0 0 "save jpeg ask before save" 1 "save add jpeg preview" 1 "save calculate jpeg size" 1

# 600 x 400 in a backdrop colour with a 40 x 40 square in the middle: the
# previews show the middle 248 x 248 pixels, the square among them.
"$convert" -size 600x400 "xc:$backdrop" -fill "$magenta" -draw "rectangle 280,180 319,219" \
  -type TrueColor "$HOME/pictures/square.png"

start_screen
start_with_menu_layout "$HOME/pictures/square.png"
find_window
wait_for_menu_bar
expect "$magenta" eq 1600 "the image's square in its window"

menu_choose File "Save As…"
expect_change "File > Save As shows the save dialog"
xdotool type --delay 60 square
choose_save_format "JPEG (*.jpg,*.jpeg,*.jpe)"
xdotool key Return

# The options dialog: the square once more, exact, in the uncompressed
# preview, and nearly so in the compressed one.
expect "$magenta" eq 3200 "the uncompressed preview shows the square as it is"
# The compressed preview is made after the other one.
wait_for_measure ge 4400 count "$magenta" 12% || true
near=$measured
echo "$name: $near pixels near the square's colour at the starting quality"
[ "$near" -ge 4400 ] || fail "the compressed preview does not show the square"
flat=$(count "$backdrop" 3%)
echo "$name: $flat pixels near the backdrop's colour at the starting quality"

# Where the dialog is: the exact square pixels on the screen are the
# window's square (top left) and the uncompressed preview's (right of and
# below it, the dialog being centred); the preview's square lies 115 pixels
# right of and 133 below the dialog's top-left corner (item 22's inside
# from 11, 29, the part shown from 176, 76 of the picture).
read -r bx by bw bh <<<"$(box_of_colour "$magenta" 0)"
dx=$((bx + bw - 40 - 115))
dy=$((by + bh - 40 - 133))
echo "$name: the dialog's content begins at $dx,$dy"

# The quality slider (items' 80 to 430, 316 to 336) at 90: dragged to the
# far left while the dialog is open, the compressed preview's flat backdrop
# (248 x 248 pixels) takes another colour; the uncompressed one stays.
xdotool mousemove $((dx + 80 + 8 + 90 * 334 / 100)) $((dy + 326)) mousedown 1
for step in 1 2 3 4 5 6; do
  xdotool mousemove $((dx + 80 + 8 + 90 * 334 / 100 - step * 60)) $((dy + 326))
  sleep 0.2
done
xdotool mouseup 1
low=$flat
end=$((SECONDS + step_wait))
while :; do
  shot
  low=$(count "$backdrop" 3%)
  [ "$low" -lt $((flat - 30000)) ] || [ "$SECONDS" -ge "$end" ] && break
  nap 0.2
done
echo "$name: $low pixels near the backdrop's colour at the lowest quality"
[ "$low" -lt $((flat - 30000)) ] || fail "the compressed preview did not follow the slider"
[ "$(count "$magenta")" -ge 3200 ] || fail "the uncompressed preview changed"

# The disclosure triangle shows every option: the window grows.
xdotool mousemove $((dx + 16)) $((dy + 390)) click 1
expect_change "the triangle shows every option"

# Return is OK: the file is written at the slider's quality.
xdotool key Return
saved="$HOME/pictures/square.jpg"
# A note on what the JPEG file cannot keep may wait for its OK first: once
# the options dialog is gone (only the window's square left), a white box
# right of the image window, in the middle of the screen, is the note.
end=$((SECONDS + 2 * step_wait))
noted=0
while [ ! -s "$saved" ] && [ "$SECONDS" -lt "$end" ]; do
  shot
  if [ "$noted" = 0 ] && count_v "$magenta" && [ "$reply" -eq 1600 ] &&
    count_in_v "rgb(255,255,255)" 0 720 320 280 150 && [ "$reply" -ge 20000 ]; then
    echo "$name: a note before the file is written"
    settle
    xdotool key Return
    noted=1
  fi
  nap 0.2
done
[ -s "$saved" ] || fail "OK wrote no square.jpg"
wait_for_reading "$saved" '%m %w %h' "JPEG 600 400" || fail "square.jpg: ${got:-unreadable}, expected a 600 x 400 JPEG"
info=$("$identify" -format '%m %w %h %Q' "$saved")
echo "$name: square.jpg: $info"
read -r format width height quality <<<"$info"
[ "$format $width $height" = "JPEG 600 400" ] || fail "square.jpg: expected a 600 x 400 JPEG"
[ "$quality" -le 10 ] || fail "square.jpg: written at quality $quality, not the slider's"
echo "$name: the dialog previewed, followed its slider and saved"
