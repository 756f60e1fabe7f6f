#!/usr/bin/env bash
# The batch window's clicks and typed folders on a virtual X screen: a quick
# click on the source list's folder popup opens its menu, which stays open
# after the release until an item or a place beside it is clicked; "/" typed
# into the target list asks for a folder, and the rest of the path typed
# there with Return makes it the target; a Start then converts the chosen
# source folder into it (ImageMagick judges the files written).
#
#   tests/scripts/display_batch_window_clicks.sh <program>
#
# Exits 77 (skipped) when Xvfb, xdotool or ImageMagick is missing.
set -euo pipefail
program=$1
name=display-batch-window-clicks
source "$(dirname "$0")/display_lib.sh"
step_wait=${step_wait:-30}

ring="rgb(51,102,204)"  # the focus ring of the focused list

mkdir -p "$HOME/Bilder" "$HOME/Vorlagen" "$HOME/Ziel ä"
"$convert" -size 40x30 xc:red "$HOME/Bilder/rot.png"
write_settings 0 0 "batch width" 520 "batch height" 404 "batch kind" 1

start_screen
# No key repeats: on a busy machine a key held past the repeat delay (the
# release comes late) would repeat, and a second Tab takes the focus back.
xset r off 2>/dev/null || true
start_with_menu_layout
find_window
wait_for_menu_bar
menu_choose File "Batch Conversion…"
expect "$ring" ge 800 "the batch window shows the focus ring around its source list"
settle
read -r rx ry rw rh <<<"$(box_of_colour "$ring" 0)"
[ -n "$rx" ] && [ "$rx" != none ] || fail "no focus ring around the source list"

# A quick click on the source folder popup: the menu opens and is still
# open a second after the release.
cp "$tmp/shot.ppm" "$tmp/before.ppm"
seen=$(wc -l <"$layout")
xdotool mousemove $((rx + 114)) $((ry - 15)) click 1
read -r px py <<<"$(layout_point menu "*" "Desktop" "$seen")"
[ -n "$px" ] || fail "the folder popup did not open on a quick click"
read -r hx hy <<<"$(layout_point menu "*" "home" "$seen")"
nap 1
shot
differing_pixels_v "$tmp/before.ppm" "$tmp/shot.ppm" "260x120+$((rx - 10))+$((ry - 5))"
[ "$reply" -ge 2000 ] || fail "the folder popup closed again after the click ($reply pixels changed)"
echo "$name: the folder popup stays open after a click ($reply pixels of menu)"
# A click on its current folder (the first item) closes it, changing nothing.
xdotool mousemove $((X + hx)) $((Y + hy)) click 1
settle

# "/" typed into the target list asks for a folder: the rest of the path
# typed and Return make it the target. Each step waits until the window
# has answered the one before (a busy machine takes its time).
shot
xdotool key Tab
expect_change "Tab moves the focus to the target list"
settle
xdotool key slash
expect_change "\"/\" opens the location dialog"
settle
xdotool type --delay 40 "${HOME#/}/Ziel ä"
settle
xdotool key Return
expect_change "Return closes the location dialog"
settle
# The source list: "Bilder" selected (type-ahead), Start converts it.
nap 0.5
xdotool key Tab
settle
nap 0.5
xdotool type --delay 80 Bi
settle
nap 0.5
xdotool mousemove $((rx + rw + 225)) $((ry - 45)) click 1
end=$((SECONDS + 3 * step_wait))  # a conversion on a busy machine
found=""
while [ "$SECONDS" -lt "$end" ]; do
  found=$(cd "$HOME/Ziel ä" 2>/dev/null && find . -type f ! -name '._*' | sort | tr '\n' ' ')
  [ -n "$found" ] && break
  nap 0.3
done
[ -n "$found" ] || { shot; fail "nothing was converted into the folder typed as the target"; }
nap 1
file=$(cd "$HOME/Ziel ä" && find . -type f -name 'rot.*' ! -name '._*' | head -n 1)
[ -n "$file" ] || fail "no converted rot in the typed target (found: $found)"
got=$("$convert" "$HOME/Ziel ä/$file" -format '%wx%h %[pixel:p{1,1}]' info: 2>/dev/null | head -n 1)
want=$("$convert" -size 1x1 xc:red -format "40x30 %[pixel:p{0,0}]" info:)
[ "$got" = "$want" ] || fail "$file: $got, not $want"
echo "$name: the typed target holds $file ($got)"
