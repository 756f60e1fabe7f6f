#!/usr/bin/env bash
# Opens a JPEG as a person would: starts the program on a virtual X screen,
# presses Ctrl+O, goes into a folder of the open dialog by typing its name
# and Return, chooses the file the same way and checks that the dialog's
# preview and then the image's pixels are on the screen (screenshots
# judged by ImageMagick). Then opens a second image by its location: Ctrl+L,
# a mistyped "~/..." path that the dialog refuses, mended in the field that
# stays, and Return. Last, a file whose name has a colon and bytes that are
# no UTF-8 opens from the dialog like any other.
#
#   tests/scripts/display_open_dialog.sh <program>
#
# Exits 77 (skipped) when Xvfb, xdotool or ImageMagick is missing.
set -euo pipefail
program=$1
name=display-open-dialog
fuzz=6%  # JPEG changes the image's colour a little
source "$(dirname "$0")/display_lib.sh"

meadow="rgb(12,200,34)"
write_settings
mkdir -p "$HOME/holiday" "$HOME/other"
# A 160 x 120 JPEG of one colour that nothing else on the screen uses; a
# second file in the folder so that the name has to be typed.
"$convert" -size 160x120 "xc:$meadow" -quality 95 "$HOME/holiday/meadow.jpg"
"$convert" -size 40x30 "xc:rgb(200,20,20)" "$HOME/holiday/apple.png"
sky="rgb(30,60,230)"
"$convert" -size 120x90 "xc:$sky" "$HOME/other/sky.png"
mkdir -p "$HOME/odd"
pumpkin="rgb(235,120,10)"
"$convert" -size 120x90 "xc:$pumpkin" "$HOME/odd/pumpkin.png"
mv "$HOME/odd/pumpkin.png" "$HOME/odd/$(printf 'bad\xff\xfe 10:30.png')"

start_screen
"$program" --display </dev/null >"$tmp/program.log" 2>&1 &
app_pid=$!
find_window
wait_for_menu_bar

xdotool key ctrl+o
expect_change "Ctrl+O shows the open dialog"
# Into the folder: type-select its name, Return opens it.
xdotool type --delay 60 holi
expect_change "typing selected the folder"
xdotool key Return
expect_change "Return went into the folder"
xdotool type --delay 60 mea
# The preview shows the chosen picture, smaller, before it is opened.
expect "$meadow" ge 1000 "the dialog's preview shows the chosen file"
xdotool key Return
expect "$meadow" ge $((160 * 120 * 9 / 10)) "the image is on the screen"

# A location typed after Ctrl+L: a wrong one is refused in the dialog and
# stays in the field, where it is mended.
xdotool key ctrl+o
expect_change "Ctrl+O shows the open dialog again"
xdotool key ctrl+l
expect_change "Ctrl+L opens the location field"
xdotool type --delay 60 "~/othr"
xdotool key Return
expect_change "the dialog says the location does not exist"
expect "$sky" eq 0 "nothing was opened"
xdotool key BackSpace
xdotool type --delay 60 "er/sky.png"
xdotool key Return
expect "$sky" ge $((120 * 90 * 9 / 10)) "the image named by its location is on the screen"

# A name with a colon and bytes that are no UTF-8, chosen in the list.
xdotool key ctrl+o
expect_change "Ctrl+O shows the open dialog a third time"
xdotool key ctrl+l
expect_change "Ctrl+L opens the location field again"
xdotool type --delay 60 "~/odd/"
xdotool key Return
expect_change "the location went into the folder"
xdotool type --delay 60 bad
xdotool key Return
expect "$pumpkin" ge $((120 * 90 * 9 / 10)) "the file of the odd name is on the screen"
