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

ring="rgb(51,102,204)"       # the focus ring of the focused list
selected="rgb(153,153,255)"  # a selected row: the highlight blue lightened

mkdir -p "$HOME/Bilder" "$HOME/Vorlagen" "$HOME/Ziel ä"
"$convert" -size 40x30 xc:red "$HOME/Bilder/rot.png"
write_settings 0 0 "batch width" 520 "batch height" 404 "batch kind" 1

start_screen
# No key repeats: on a busy machine a key held past the repeat delay (the
# release comes late) would repeat, and a second Tab takes the focus back.
xset r off 2>/dev/null || true
typed="${HOME#/}/Ziel ä"
keys_for_text "$typed"
start_with_menu_layout
find_window
wait_for_menu_bar
menu_choose File "Batch Conversion…"
expect "$ring" ge 800 "the batch window shows the focus ring around its source list"
settle
read -r rx ry rw rh <<<"$(box_of_colour "$ring" 0)"
[ -n "$rx" ] && [ "$rx" != none ] || fail "no focus ring around the source list"

# Waits (up to step_wait seconds) until the focus ring's box "x y w h" is
# (op eq) or is not (op ne) the box given.
expect_ring() {
  local op=$1 want=$2 what=$3 end=$((SECONDS + step_wait))
  while :; do
    shot
    box_of_colour_v "$ring" 0
    case "$op" in
      eq) [ "$reply" = "$want" ] && break ;;
      ne) [ "$reply" != "$want" ] && [ "$reply" != none ] && break ;;
    esac
    [ "$SECONDS" -ge "$end" ] && fail "$what: the focus ring's box is $reply"
    nap 0.2
  done
  echo "$name: $what ($reply)"
}

# A quick click on the source folder popup: the menu opens and is still
# open a second after it showed.
cp "$tmp/shot.ppm" "$tmp/before.ppm"
seen=$(wc -l <"$layout")
xdotool mousemove $((rx + 114)) $((ry - 15)) click 1
read -r px py <<<"$(layout_point menu "*" "Desktop" "$seen")"
[ -n "$px" ] || fail "the folder popup did not open on a quick click"
read -r hx hy <<<"$(layout_point menu "*" "home" "$seen")"
menu_region="260x120+$((rx - 10))+$((ry - 5))"
wait_for_measure ge 2000 differing_pixels "$tmp/before.ppm" "$tmp/shot.ppm" "$menu_region" ||
  fail "the folder popup did not show after the click ($measured pixels changed)"
nap 1
shot
differing_pixels_v "$tmp/before.ppm" "$tmp/shot.ppm" "$menu_region"
[ "$reply" -ge 2000 ] || fail "the folder popup closed again after the click ($reply pixels changed)"
echo "$name: the folder popup stays open after a click ($reply pixels of menu)"
# A click on its current folder (the first item) closes it, changing nothing.
xdotool mousemove $((X + hx)) $((Y + hy)) click 1
settle

# "/" typed into the target list asks for a folder: the rest of the path
# typed and Return make it the target. Each step waits until the window
# has answered the one before (a busy machine takes its time).
# The dialog opens right of the batch window, where the screen showed only
# the desktop before.
shot
xdotool key Tab
expect_ring ne "$rx $ry $rw $rh" "Tab moves the focus ring to the target list"
settle
cp "$tmp/shot.ppm" "$tmp/no-dialog.ppm"
beside="$((1600 - rx - rw - 300))x400+$((rx + rw + 300))+$((ry - 100))"
xdotool key slash
expect_region ne "$tmp/no-dialog.ppm" "$beside" "\"/\" opens the location dialog"
settle
xdotool type --delay 40 "$typed"
settle
xdotool key Return
# Gone whole: a path the dialog cannot use leaves it open with its message.
expect_region eq "$tmp/no-dialog.ppm" "$beside" "Return closes the location dialog"
settle
# The source list: "Bilder" selected (type-ahead), Start converts it.
xdotool key Tab
expect_ring eq "$rx $ry $rw $rh" "Tab moves the focus ring back to the source list"
settle
xdotool type --delay 80 Bi
expect "$selected" ge 1500 "typing Bi selects a row of the source list"
read -r _ sy _ _ <<<"$(box_of_colour "$selected" 0)"
[ "$sy" -lt $((ry + 20)) ] || fail "typing Bi selected a row below Bilder (at $sy, the list's top at $ry)"
settle
xdotool mousemove $((rx + rw + 225)) $((ry - 45)) click 1
end=$((SECONDS + 3 * step_wait))  # a conversion on a busy machine
found=""
while [ "$SECONDS" -lt "$end" ]; do
  found=$(cd "$HOME/Ziel ä" 2>/dev/null && find . -type f ! -name '._*' | sort | tr '\n' ' ')
  [ -n "$found" ] && break
  nap 0.3
done
[ -n "$found" ] || { shot; fail "nothing was converted into the folder typed as the target"; }
file=$(cd "$HOME/Ziel ä" && find . -type f -name 'rot.*' ! -name '._*' | head -n 1)
[ -n "$file" ] || fail "no converted rot in the typed target (found: $found)"
want=$("$convert" -size 1x1 xc:red -format "40x30 %[pixel:p{0,0}]" info:)
wait_for_reading "$HOME/Ziel ä/$file" '%wx%h %[pixel:p{1,1}]' "$want" ||
  fail "$file: ${got:-unreadable}, not $want"
echo "$name: the typed target holds $file ($got)"
