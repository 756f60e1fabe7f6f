#!/usr/bin/env bash
# What a person does with a large image in the window, on a virtual X screen:
# starts the program on a 3000 x 2000 image, scrolls with the wheel, goes to
# the far corner with the keys, comes back with the scroll bars' page areas,
# zooms to 200 % with the bottom bar's button and back to 100 %. After each
# step the screenshot (counted with ImageMagick) must show the expected
# change. The steps are shared with display_person.sh (display_lib.sh).
#
#   tests/scripts/display_scroll_zoom.sh <program> <repository>
#
# Exits 77 (skipped) when Xvfb, xdotool or ImageMagick is missing.
set -euo pipefail
program=$1
name=display-scroll-zoom
source "$(dirname "$0")/display_lib.sh"

start_program() {
  make_corner_image "$tmp/large.png"
  "$program" "$tmp/large.png" </dev/null >"$tmp/program.log" 2>&1 &
  app_pid=$!
  find_window
  expect "$red" eq 10000 "the image's corner at 100 %"
  expect "$green" eq 0 "its far corner is out of view"
  xdotool mousemove $((X + W / 2)) $((Y + H / 2))
}

write_settings
start_screen
start_program
scroll_with_wheel
scroll_to_far_corner_with_keys
scroll_back_with_scroll_bars
zoom_to_200_and_back
echo "$name: every step showed its change"
