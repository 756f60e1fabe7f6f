#!/usr/bin/env bash
# Keys a person presses in the window: Escape and Ctrl+. cancel the
# first-steps dialog, and the Super key serves as the Mac's Control key, so
# Super+H chooses the menu item shown as "Control+H" (mirror horizontally).
# Starts the program on a virtual X screen and judges screenshots with
# ImageMagick.
#
#   tests/scripts/display_keys.sh <program>
#
# Exits 77 (skipped) when Xvfb, xdotool or ImageMagick is missing.
set -euo pipefail
program=$1
name=display-keys
source "$(dirname "$0")/display_lib.sh"

write_settings 1
red="rgb(200,20,20)"
green="rgb(12,200,34)"
# Red on the left, green on the right.
"$convert" -size 120x100 "xc:$red" -size 120x100 "xc:$green" +append -type TrueColor "$tmp/halves.png"

# The left edge of the pixels of a colour in the last screenshot, or -1.
left_of() {
  local x _
  read -r x _ <<<"$(box_of_colour "$1" 0)"
  if [ "$x" = none ]; then echo -1; else echo "$x"; fi
}
# White pixels below the menu bar in the last screenshot: most of the
# dialog (about 420 x 220 pixels) while it shows.
white_count() {
  count_in "rgb(255,255,255)" 0 0 $((Y + 40)) 100000 100000
}

start() {
  "$program" --display </dev/null >"$tmp/program.log" 2>&1 &
  app_pid=$!
  find_window
  wait_for_menu_bar
}
stop() {
  kill -TERM "$app_pid" 2>/dev/null || true
  wait "$app_pid" 2>/dev/null || true
  app_pid=""
}
# Waits for the first-steps dialog; then presses the key and waits for it to go.
cancel_first_steps_with() {
  local key=$1
  dialog_shown() { shot; [ "$(white_count)" -gt 40000 ]; }
  dialog_gone() { shot; [ "$(white_count)" -lt 5000 ]; }
  wait_until dialog_shown || fail "the first-steps dialog did not appear"
  settle
  xdotool key "$key"
  wait_until dialog_gone || fail "$key did not cancel the first-steps dialog"
  echo "$name: $key closed the first-steps dialog"
}

start_screen
# 1. Escape.
start
cancel_first_steps_with Escape
stop

# 2. Ctrl+. (Command-period), then Super+H on an image handed to the program.
start
cancel_first_steps_with ctrl+period
"$program" "$tmp/halves.png" >/dev/null 2>&1 || fail "the file was not handed to the running program"
r=-1 g=-1
halves_shown() { shot; r=$(left_of "$red"); g=$(left_of "$green"); [ "$r" -ge 0 ] && [ "$g" -ge 0 ]; }
wait_until halves_shown || true
[ "$r" -ge 0 ] && [ "$g" -ge 0 ] || fail "the image did not appear"
[ "$r" -lt "$g" ] || fail "red is not on the left before the mirror ($r, $g)"
xdotool key super+h
mirrored() { shot; r=$(left_of "$red"); g=$(left_of "$green"); [ "$r" -gt "$g" ]; }
wait_until mirrored && { echo "$name: Super+H mirrored the image"; exit 0; }
fail "Super+H did not mirror the image (red at $r, green at $g)"
