#!/usr/bin/env bash
# OK and Cancel of the Brightness and Contrast and the Curves dialogs take
# a mouse click where they are drawn: on a virtual X screen the script opens
# an image made by ImageMagick, opens each dialog from the Image menu and
# clicks the middle of its Cancel button (the window shows its first
# picture again), then changes the image in the dialog, clicks the middle
# of OK (the image changes) and undoes it (Ctrl+Z: the first picture). The
# buttons' places come from the dialogs' item lists in resources/.
#
#   tests/scripts/display_dialog_buttons.sh <program> <source folder>
#
# Exits 77 (skipped) when Xvfb, xdotool or ImageMagick is missing.
set -euo pipefail
program=$1
source_dir=$2
name=display-dialog-buttons
source "$(dirname "$0")/display_lib.sh"

write_settings 0 0 "edit fullscreen preview" 1 "edit effect show details" 1
"$convert" -size 398x298 gradient:"rgb(30,60,200)-rgb(230,200,40)" -bordercolor "$magenta" -border 1 \
  -type TrueColor "$tmp/gradient.png"
layout_tries=300

# "top left bottom right" of item n of an item list (resources/DITL).
item_rect() {
  awk -v n="$2" '!/^#/ && NF { if (++i == n) { print $2, $3, $4, $5; exit } }' "$source_dir/resources/DITL/$1"
}
# "width height" of a dialog (resources/DLOG "bounds top left bottom right").
dialog_size() {
  awk '$1 == "bounds" { print $5 - $3, $4 - $2 }' "$source_dir/resources/DLOG/$1"
}

differ() {
  local a=$1 b=$2 crop=()
  [ $# -gt 2 ] && crop=(-crop "$3" +repage)
  "$convert" "$a" "$b" "${crop[@]}" -metric AE -compare -format '%[distortion]' info: 2>/dev/null || echo -1
}
expect_screen() {
  local op=$1 reference=$2 what=$3 region=${4:-} d=-1
  for _ in $(seq 1 100); do
    shot
    if [ -n "$region" ]; then d=$(differ "$reference" "$tmp/shot.ppm" "$region"); else d=$(differ "$reference" "$tmp/shot.ppm"); fi
    case "$op" in
      ne) [ "$d" != "0" ] && [ "$d" != "-1" ] && break ;;
      eq) [ "$d" = "0" ] && break ;;
    esac
    sleep 0.2
  done
  echo "$name: $what: $d pixels differ"
  case "$op" in
    ne) [ "$d" != "0" ] && [ "$d" != "-1" ] || fail "$what: nothing changed" ;;
    eq) [ "$d" = "0" ] || fail "$what: $d pixels differ" ;;
  esac
}
settle() {
  grab "$tmp/settle-a.ppm"
  for _ in $(seq 1 50); do
    sleep 0.2
    grab "$tmp/settle-b.ppm"
    if cmp -s "$tmp/settle-a.ppm" "$tmp/settle-b.ppm"; then
      mv "$tmp/settle-b.ppm" "$tmp/shot.ppm"
      return 0
    fi
    mv "$tmp/settle-b.ppm" "$tmp/settle-a.ppm"
  done
  fail "the screen does not settle"
}
# The dialog's content origin DX, DY: of the areas that differ from the
# first picture, the one as wide as the dialog with its frame.
dialog_origin() {
  local width=$1 height=$2 box w h x y
  box=$("$convert" "$tmp/first.ppm" "$tmp/shot.ppm" -compose difference -composite -threshold 0 \
    -define connected-components:verbose=true -define connected-components:area-threshold=5000 \
    -connected-components 8 null: 2>/dev/null |
    awk -v w="$((width + 2))" '$1 != "0:" && $NF == "srgb(255,255,255)" && index($2, w "x") == 1 { b = $2 } END { print b }')
  [ -n "$box" ] || fail "no dialog $width pixels wide on the screen"
  IFS='x+' read -r w h x y <<<"$box"
  DX=$((x + 1))
  DY=$((y + h - 1 - height))
  echo "$name: dialog content at $DX,$DY ($box)"
}
# Opens the dialog from the Image menu and finds it on the screen.
open_dialog() {
  local item=$1 dlog=$2 size
  menu_choose Image "$item"
  expect_screen ne "$tmp/first.ppm" "$item opens its dialog"
  settle
  size=$(dialog_size "$dlog")
  dialog_origin ${size}
  cp "$tmp/shot.ppm" "$tmp/open.ppm"
}
# Clicks the middle of item n of the item list, as drawn.
click_item() {
  local top left bottom right
  read -r top left bottom right <<<"$(item_rect "$1" "$2")"
  xdotool mousemove $((DX + (left + right) / 2)) $((DY + (top + bottom) / 2)) click 1
}
drag() {
  local x=$1 y=$2 dx=$3 dy=$4 step
  xdotool mousemove $((DX + x)) $((DY + y)) mousedown 1
  for step in 1 2 3 4 5 6 7 8; do
    xdotool mousemove $((DX + x + dx * step / 8)) $((DY + y + dy * step / 8))
    sleep 0.05
  done
  xdotool mouseup 1
}

# One dialog: Cancel by a click, then a change and OK by a click, and Undo.
# `change` drags in the dialog (x, y, dx, dy in its content).
round() {
  local item=$1 dlog=$2 ditl=$3
  shift 3
  open_dialog "$item" "$dlog"
  click_item "$ditl" 2
  expect_screen eq "$tmp/first.ppm" "$item: a click on Cancel closed the dialog"
  open_dialog "$item" "$dlog"
  drag "$@"
  expect_screen ne "$tmp/open.ppm" "$item: the dialog follows the change"
  sleep 0.3
  click_item "$ditl" 1
  expect_screen ne "$tmp/first.ppm" "$item: a click on OK changed the image" "$image"
  sleep 0.5
  xdotool key ctrl+z
  # Undo reaches the image only when OK closed the dialog.
  expect_screen eq "$tmp/first.ppm" "$item: OK closed the dialog and Undo brought the first picture back" "$image"
  settle
  cp "$tmp/shot.ppm" "$tmp/first.ppm"
}

start_screen
start_with_menu_layout "$tmp/gradient.png"
for _ in $(seq 1 600); do
  kill -0 "$app_pid" 2>/dev/null || fail "the program ended"
  xwininfo -root -children 2>/dev/null | grep -q '"Pixvane"' && break
  sleep 0.1
done
find_window
wait_for_menu_bar
for _ in $(seq 1 100); do
  shot
  [ "$(count "$magenta")" -ge 1396 ] && break
  sleep 0.2
done
image=$("$convert" "$tmp/shot.ppm" -fill black +opaque "$magenta" -fill white -opaque "$magenta" -trim -format '%wx%h%X%Y' info:)
[ "${image%%+*}" = "400x300" ] || fail "the image is not shown whole at 100 % ($image)"
settle
cp "$tmp/shot.ppm" "$tmp/first.ppm"

# Brightness and Contrast: the red brightness slider (item 6) dragged right
# from its thumb in the middle.
read -r t l b r <<<"$(item_rect 175-Brightness.ditl 6)"
round "Brightness and Contrast…" 175-Brightness.dlog 175-Brightness.ditl $(((l + r) / 2)) $(((t + b) / 2)) 90 0
# Curves: the master curve pulled up from its middle (item 3, the grid's
# input 128 at its left edge + 2 + 128, output 128 from its bottom - 2).
read -r t l b r <<<"$(item_rect 4047-Curves.ditl 3)"
round "Curves…" 4047-Curves.dlog 4047-Curves.ditl $((l + 2 + 128)) $((b - 2 - 128)) 0 -60

kill -TERM "$app_pid" 2>/dev/null || true
wait "$app_pid" 2>/dev/null || true
app_pid=""
echo "$name: OK and Cancel took their clicks in both dialogs"
