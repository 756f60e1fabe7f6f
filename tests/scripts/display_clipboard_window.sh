#!/usr/bin/env bash
# The clipboard window on a virtual X screen: an image opened in the
# program is selected and copied (Ctrl+A, Ctrl+C); Edit > Show Clipboard
# opens the clipboard window, which shows the copied picture at its size
# after the image's window has closed.
#
#   tests/scripts/display_clipboard_window.sh <program>
#
# Exits 77 (skipped) when Xvfb, xdotool or ImageMagick is missing.
set -euo pipefail
program=$1
name=display-clipboard-window
source "$(dirname "$0")/display_lib.sh"

write_settings
"$convert" -size 64x48 "xc:$magenta" -type TrueColor "PNG24:$tmp/probe.png"

start_screen
start_with_menu_layout --display "$tmp/probe.png"
find_window
wait_for_menu_bar
expect "$magenta" ge 2800 "the image is shown"
xdotool key ctrl+a
sleep 0.3
xdotool key ctrl+c
sleep 0.5
xdotool key ctrl+w
expect "$magenta" eq 0 "the image window closed"
menu_choose "Edit" "Show Clipboard"
expect "$magenta" eq 3072 "the clipboard window shows the copied picture"
echo "$name: ok"
