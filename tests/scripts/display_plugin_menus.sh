#!/usr/bin/env bash
# The menus built from the support folders on a virtual X screen: a native
# filter plug-in in the user's Plug-ins folder is an item of the Filters
# menu and inverts the picture when chosen; a matrix file beside it is an
# item of Effects > Filter Matrix and filters the picture; the Scripts menu
# lists a script of the Scripts folder, and one added later once its folder
# changed.
#
#   tests/scripts/display_plugin_menus.sh <program>
#
# Exits 77 (skipped) when Xvfb, xdotool or ImageMagick is missing.
set -euo pipefail
program=$1
name=display-plugin-menus
source "$(dirname "$0")/display_lib.sh"

# The machine's own support folder stays inside the test's folder.
export XDG_DATA_HOME="$HOME/.local/share" XDG_DATA_DIRS="$tmp/local"
support="$XDG_DATA_HOME/pixvane"
mkdir -p "$support/Plug-ins" "$support/Scripts" "$HOME/pictures"
cp "$(dirname "$program")/plugins/pv_test_filter_0.so" "$support/Plug-ins/Invert.so"
printf -- '-1 -1 -1\n-1 8 -1\n-1 -1 -1\n' >"$support/Plug-ins/Outline.txt"
printf 'say "hello"\n' >"$support/Scripts/hello.txt"

write_settings 0 0 "show all menu items" 1 "display show script menu" 1
start_screen
open_marked_white_image "$HOME/pictures/white.png" start_with_menu_layout "$HOME/pictures/white.png"

# Filters > Invert.so: the white picture turns black.
expect_ink lt 100 "the white picture before the filter"
menu_choose Filters "Invert.so"
for _ in $(seq 1 50); do
  shot
  [ "$(ink "$bl" "$bt" "$br" "$bb")" -gt 10000 ] && break
  sleep 0.2
done
expect_ink ge 10000 "the plug-in from the Filters menu inverted the picture"

# Effects > Filter Matrix > Outline.txt: on an even picture the outline
# matrix leaves nothing but its sum's divisor's result; the picture changes.
menu_choose Effects "Filter Matrix" "Outline.txt"
expect_change "the matrix file's item filtered the picture"

# The Scripts menu lists the script; a script added later shows once the
# folder changed.
read -r sx sy <<<"$(layout_point bar "" "Scripts")"
seen=$(wc -l <"$layout")
xdotool mousemove $((X + sx)) $((Y + sy)) mousedown 1
layout_point menu Scripts "hello.txt" "$seen" >/dev/null
xdotool key Escape mouseup 1
sleep 0.5
printf 'say "again"\n' >"$support/Scripts/later.txt"
touch -d '+5 seconds' "$support/Scripts"
seen=$(wc -l <"$layout")
xdotool mousemove $((X + sx)) $((Y + sy)) mousedown 1
layout_point menu Scripts "later.txt" "$seen" >/dev/null
xdotool key Escape mouseup 1
grep -q "not available" "$tmp/program.log" && fail "a step said it is not available"
echo "$name: ok"
