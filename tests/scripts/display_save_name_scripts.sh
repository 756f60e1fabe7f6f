#!/usr/bin/env bash
# Save As in a real window with a name typed in another script: the name
# field takes the Japanese characters (which it shows as '?') with the
# accented ones, and Save writes "<that name>.png", a PNG of the picture's
# size (ImageMagick), and no file under question marks or a stand-in name.
#
#   tests/scripts/display_save_name_scripts.sh <program>
#
# Exits 77 (skipped) when Xvfb, xdotool or ImageMagick is missing.
set -euo pipefail
program=$1
name=display-save-name-scripts
source "$(dirname "$0")/display_lib.sh"

pictures="$HOME/pictures"
mkdir -p "$pictures"
"$convert" -size 300x200 "xc:$red" -type TrueColor "PNG24:$pictures/plain.png"
typed=$'\xe6\xb8\xaf\xe3\x81\xae\xe5\xa4\x9c \xc3\xa9t\xc3\xa9'

start_screen
keys_for_text "$typed"
start_with_menu_layout "$pictures/plain.png"
find_window
wait_for_menu_bar
expect "$red" ge 60000 "the picture"
shot
cp "$tmp/shot.ppm" "$tmp/before.ppm"
menu_choose File "Save As…"
expect_change "File > Save As shows the save dialog"
# The dialog is drawn whole (and has the keyboard) before the name is typed.
settle
# The proposed name's base is selected: the typed name replaces it.
# Typed while the program is held, it reads the letters late, as on a
# loaded machine (each letter beyond the keyboard's own must keep its key:
# keys_for_text above; without it the name came as " t").
kill -STOP "$app_pid"
xdotool type --delay 80 "$typed"
nap 0.3
kill -CONT "$app_pid"
settle
xdotool key Return
target="$pictures/$typed.png"
# Read whole: a file still being written reads short.
if ! wait_for_reading "$target" "%m %w %h" "PNG 300 200"; then
  [ -e "$target" ] || fail "Save As wrote no file under the typed name: $(ls "$pictures")"
  fail "the file is ${got:-unreadable}"
fi
kind=$got
echo "$name: Save As wrote $typed.png: $kind"
others=$(find "$pictures" -maxdepth 1 \( -name '*\?*' -o -name '*#*' -o -name 'tmp unicode*' \) | wc -l)
[ "$others" -eq 0 ] || fail "other files beside the picture: $(ls -a "$pictures")"
echo "$name: ok"
