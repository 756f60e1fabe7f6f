#!/usr/bin/env bash
# The batch window on a virtual X screen: chosen from the File menu it shows
# its two lists with the focus ring around the source list, the source list
# at the home folder (its folders are listed; Command-Shift-H keeps it
# there), Down selects the first row, and the screenshot is kept as
# $TMPDIR/display-batch-window.png. Then a batch from a folder source: the
# target list goes into a folder (Tab, type-select, Return), the source
# list's chosen folder "Bilder" is converted with Start, and the files found
# in it are in the target, as images of their colours (ImageMagick).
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
"$convert" -size 30x20 xc:lime "$HOME/Bilder/gruen.png"
mkdir -p "$HOME/Ziel"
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

# The target: Tab moves the focus to the target list, typing selects "Ziel"
# and Return goes into it.
xdotool key Tab
settle
xdotool type --delay 80 Zi
xdotool key Return
settle
# Back in the source list "Bilder" is still chosen; Start converts it as its
# files. The Start button lies above the source list's right end.
xdotool key Tab
settle
read -r rx ry rw rh <<<"$(box_of_colour "$ring" 0)"
[ -n "$rx" ] || fail "no focus ring around the source list"
xdotool mousemove $((rx + rw + 225)) $((ry - 45)) click 1
end=$((SECONDS + 3 * step_wait))  # a conversion on a busy machine
found=""
while [ "$SECONDS" -lt "$end" ]; do
  found=$(cd "$HOME/Ziel" 2>/dev/null && find . -type f ! -name '._*' | sort | tr '\n' ' ')
  [ "$(wc -w <<<"$found")" -ge 2 ] && break
  nap 0.3
done
echo "$name: converted into Ziel: $found"
[ "$(wc -w <<<"$found")" -eq 2 ] || { shot; fail "the folder's two files were not converted (found: $found)"; }
for pair in "rot 40x30 red" "gruen 30x20 lime"; do
  read -r stem size colour <<<"$pair"
  file=$(cd "$HOME/Ziel" && find . -type f -name "$stem.*" ! -name '._*' | head -n 1)
  [ -n "$file" ] || fail "no converted $stem"
  want=$("$convert" -size 1x1 "xc:$colour" -format "$size %[pixel:p{0,0}]" info:)
  # Read whole: the last file may still be being written.
  wait_for_reading "$HOME/Ziel/$file" '%wx%h %[pixel:p{1,1}]' "$want" || fail "$file: ${got:-unreadable}, not $want"
  echo "$name: $file is $got"
done
