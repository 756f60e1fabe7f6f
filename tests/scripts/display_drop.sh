#!/usr/bin/env bash
# Drops from another program on a virtual X screen: a file dragged from an
# XDND source (tests/helpers/xdnd_source.c, another process) onto an image
# window opens in its own window; a drag that offers only one of the
# program's private types is refused and changes nothing.
#
#   tests/scripts/display_drop.sh <program> <xdnd_source>
#
# Exits 77 (skipped) when Xvfb, xdotool or ImageMagick is missing.
set -euo pipefail
program=$1
source_tool=$2
name=display-drop
source "$(dirname "$0")/display_lib.sh"

write_settings
"$convert" -size 200x150 "xc:$red" -type TrueColor "PNG24:$tmp/first.png"
dropped="$tmp/dropped picture é.png"
"$convert" -size 160x120 "xc:$cyan" -type TrueColor "PNG24:$dropped"
python3 -c 'import sys, urllib.parse; print("file://" + urllib.parse.quote(sys.argv[1]), end="\r\n")' "$dropped" \
  >"$tmp/uris"

start_screen
"$program" --display "$tmp/first.png" </dev/null >"$tmp/program.log" 2>&1 &
app_pid=$!
find_window
wait_for_menu_bar
expect "$red" eq 30000 "the first image shows"
# The middle of the image on the root window.
read -r x y w h <<<"$(box_of_colour "$red" 0)"
cx=$((x + w / 2))
cy=$((y + h / 2))

# Private types from another process (a picture, browser entries): refused,
# nothing opens.
printf 'not ours' >"$tmp/private"
for type in 50494354 62727377; do
  status=0
  "$source_tool" "$cx" "$cy" "application/x-pixvane-$type" "$tmp/private" || status=$?
  [ "$status" -eq 3 ] || fail "the private type $type from another program was not refused (status $status)"
  echo "$name: the private type $type from another program is refused"
done

# A file from the desktop: taken, and it opens.
status=0
"$source_tool" "$cx" "$cy" text/uri-list "$tmp/uris" || status=$?
[ "$status" -eq 0 ] || fail "the file drop was not taken (status $status)"
expect "$cyan" eq 19200 "the dropped file opened"
echo "$name: ok"
