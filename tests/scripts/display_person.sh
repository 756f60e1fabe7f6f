#!/usr/bin/env bash
# The first minutes of a person with the program, on a virtual X screen:
# starts it, opens a 3000 x 2000 JPEG through File > Open and the open
# dialog, scrolls to the far corner and back, zooms to 200 % and back,
# rotates right, mirrors, scales to 50 % in the Scale dialog, undoes and
# redoes, saves as PNG through Save As with a typed name, checks the file,
# changes the image again, closes the window answering the save question and
# quits. After each step a screenshot (judged by ImageMagick) must show
# the step's change: the image's coloured corners move with each transform.
#
#   tests/scripts/display_person.sh <program>
#
# Exits 77 (skipped) when Xvfb, xdotool or ImageMagick is missing.
set -euo pipefail
program=$1
name=display-person
# JPEG moves colours a little, most at the edges of the coloured squares:
# with 4:4:4 sampling at quality 100 every pixel of a square stays within 5 %.
fuzz=5%
source "$(dirname "$0")/display_lib.sh"

write_settings
mkdir -p "$HOME/holiday"
make_corner_image "$HOME/holiday/corners.jpg" -sampling-factor 1x1 -quality 100
"$convert" -size 40x30 "xc:$backdrop" "$HOME/holiday/cottage.png"

start_program() {
  start_with_menu_layout
  find_window
  wait_for_menu_bar
}

open_through_file_menu() {
  menu_choose File "Open…"
  expect_change "File > Open shows the open dialog"
  # Into the folder by typing its name and Return, then the file.
  xdotool type --delay 60 holi
  expect_change "typing selected the folder"
  xdotool key Return
  expect_change "Return went into the folder"
  xdotool type --delay 60 cor
  # The preview shows the chosen file's corners.
  expect "$red" ge 4 "the open dialog's preview"
  xdotool key Return
  expect "$red" eq 10000 "the image's top-left corner at 100 %"
  expect "$green" eq 0 "its far corner is out of view"
  xdotool mousemove $((X + W / 2)) $((Y + H / 2))
}

rotate_right() {
  xdotool key ctrl+shift+r
  # The bottom-left corner comes to the top left.
  expect "$cyan" eq 10000 "Rotate Right brought the bottom-left corner to the top left"
  expect "$red" eq 0 "the former top-left corner left the view"
}

mirror_horizontally() {
  menu_choose Image Mirror "Mirror Horizontally"
  expect "$red" eq 10000 "Mirror Horizontally brought the first corner back to the top left"
  expect "$cyan" eq 0 "the bottom-left corner went to the right"
}

scale_to_half() {
  menu_choose Image "Scale…"
  expect_change "Image > Scale shows its dialog"
  # The width field is selected; proportions are kept.
  xdotool type --delay 60 50
  xdotool key Return
  # 2000 x 3000 became 1000 x 1500: each corner 50 x 50, and the whole
  # width (with the corner that was the image's bottom-left) in view.
  expect "$red" near 2500 "the 50 % image's top-left corner"
  expect "$cyan" near 2500 "its top-right corner in view"
}

undo_and_redo() {
  xdotool key ctrl+z
  expect "$red" eq 10000 "Undo gave back the full-size corner"
  xdotool key ctrl+y
  expect "$red" near 2500 "Redo scaled it again"
}

save_as_png() {
  menu_choose File "Save As…"
  expect_change "File > Save As shows the save dialog"
  # The name field holds the image's name with its base selected.
  xdotool type --delay 60 turned
  # PNG from the format popup (whichever format it suggests).
  choose_save_format "PNG (*.png)"
  xdotool key Return
  local saved="$HOME/holiday/turned.png"
  wait_until test -s "$saved" || fail "Save As wrote no turned.png"
  # The name ends in .png because the popup set the format; read whole (it
  # may still be being written).
  local info
  wait_for_reading "$saved" '%m %w %h' "PNG 1000 1500" || true
  info=$got
  echo "$name: Save As wrote turned.png: $info"
  [ "$info" = "PNG 1000 1500" ] || fail "turned.png: expected a 1000 x 1500 PNG"
  # Against ImageMagick's own rotation, mirror and 50 % scale of the
  # source. The two resamplers weigh neighbours differently, so pixels on
  # the squares' edges may differ (by up to half the step between the
  # colours); everywhere else they agree. Those edges make an RMSE of about
  # 0.1 %; one square missing or in the wrong place (2,500 of 1,500,000
  # pixels) alone makes about 2 %, so the bound is 0.5 %.
  "$convert" "$HOME/holiday/corners.jpg" -rotate 90 -flop -resize 50% "$tmp/expected.png"
  local rmse
  rmse=$("$convert" "$saved" "$tmp/expected.png" -metric RMSE -compare -format '%[distortion]' info:)
  echo "$name: turned.png against ImageMagick's transform: RMSE $rmse"
  awk -v e="$rmse" 'BEGIN { exit !(e < 0.005) }' || fail "turned.png differs from ImageMagick's transform"
  # Each corner's colour where the transforms put it: one start of
  # ImageMagick reads the file once and judges the four pixels, one line
  # each (255 where the pixel is the colour).
  local corners=("10,10 $red" "989,10 $cyan" "10,1489 $yellow" "989,1489 $green") corner at colour i
  local judge=("$saved")
  for corner in "${corners[@]}"; do
    read -r at colour <<<"$corner"
    judge+=(\( -clone 0 -crop "1x1+${at%,*}+${at#*,}" +repage -fuzz "$fuzz" -fill black +opaque "$colour" \
      -fill white -opaque "$colour" \))
  done
  local verdicts=()
  mapfile -t verdicts < <("$convert" "${judge[@]}" -delete 0 -format '%[fx:int(mean*255)]\n' info:)
  for ((i = 0; i < 4; i++)); do
    read -r at colour <<<"${corners[$i]}"
    [ "${verdicts[$i]:-}" = 255 ] || fail "turned.png: pixel $at is not $colour"
  done
  sha256sum "$saved" >"$tmp/saved.sum"
}

# One more change, then Close: the save question is answered "Don't Save",
# the window goes and the saved file stays as it was.
close_answering_the_question() {
  xdotool key ctrl+shift+r
  expect "$cyan" eq 0 "one more turn"
  xdotool key ctrl+w
  expect_change "Close asks whether to save the changes"
  xdotool key ctrl+d
  expect "$yellow" eq 0 "Don't Save closed the window"
  sha256sum --quiet -c "$tmp/saved.sum" || fail "closing without saving changed turned.png"
}

quit_program() {
  xdotool key ctrl+q
  local i
  for ((i = 0; i < 50; i++)); do kill -0 "$app_pid" 2>/dev/null || break; nap 0.2; done
  kill -0 "$app_pid" 2>/dev/null && fail "Quit did not end the program"
  local status=0
  wait "$app_pid" || status=$?
  app_pid=""
  echo "$name: Quit ended the program with status $status"
  [ "$status" -eq 0 ] || fail "the program ended with status $status"
}

start_screen
start_program
open_through_file_menu
scroll_with_wheel
scroll_to_far_corner_with_keys
scroll_back_with_scroll_bars
zoom_to_200_and_back
rotate_right
mirror_horizontally
scale_to_half
undo_and_redo
save_as_png
close_answering_the_question
quit_program
echo "$name: every step showed its change"
