#!/usr/bin/env bash
# OK and Cancel of the Brightness and Contrast and the Curves dialogs take
# a mouse click where they are drawn: on a virtual X screen the script opens
# an image made by ImageMagick, opens each dialog from the Image menu, checks
# that both buttons are drawn whole (no slider or ramp drawn over them) and
# clicks the middle of its Cancel button (the window shows its first
# picture again), then changes the image in the dialog, clicks the middle
# of OK (the image changes) and undoes it (Ctrl+Z: the first picture). The
# buttons' places come from the dialogs' item lists in resources/.
#
#   tests/scripts/display_dialog_buttons.sh <program> <source folder>
#
# Exits 77 (skipped) when Xvfb, xdotool, ImageMagick or netpbm is missing.
set -euo pipefail
program=$1
source_dir=$2
name=display-dialog-buttons
source "$(dirname "$0")/display_lib.sh"
command -v pamcut >/dev/null || exit 77

write_settings 0 0 "edit fullscreen preview" 1 "edit effect show details" 1

# "top left bottom right" of item n of an item list (resources/DITL).
item_rect() {
  awk -v n="$2" '!/^#/ && NF { if (++i == n) { print $2, $3, $4, $5; exit } }' "$source_dir/resources/DITL/$1"
}
# "width height" of a dialog (resources/DLOG "bounds top left bottom right").
dialog_size() {
  awk '$1 == "bounds" { print $5 - $3, $4 - $2 }' "$source_dir/resources/DLOG/$1"
}

# The screen (or a region "WxH+X+Y" of it) in $tmp/shot.ppm is the same
# as in a screenshot: cut by netpbm and compared byte for byte, a few
# milliseconds where an ImageMagick comparison of the whole screen took over
# a second a turn.
same() {
  local reference=$1 region=${2:-} w h x y
  [ -n "$region" ] || { cmp -s "$reference" "$tmp/shot.ppm"; return; }
  IFS='x+' read -r w h x y <<<"$region"
  pamcut -left "$x" -top "$y" -width "$w" -height "$h" "$reference" >"$tmp/cut-a.ppm" 2>/dev/null &&
    pamcut -left "$x" -top "$y" -width "$w" -height "$h" "$tmp/shot.ppm" >"$tmp/cut-b.ppm" 2>/dev/null &&
    cmp -s "$tmp/cut-a.ppm" "$tmp/cut-b.ppm"
}
# Waits (up to step_wait seconds) until the screen, or a region of it,
# differs from (op ne) or equals (op eq) a screenshot.
expect_screen() {
  local op=$1 reference=$2 what=$3 region=${4:-} end=$((SECONDS + step_wait)) ok=1
  while :; do
    shot
    if same "$reference" "$region"; then [ "$op" = eq ] && ok=0; else [ "$op" = ne ] && ok=0; fi
    [ "$ok" -eq 0 ] || [ "$SECONDS" -ge "$end" ] && break
    sleep 0.1
  done
  [ "$ok" -eq 0 ] || fail "$what: the screen $([ "$op" = eq ] && echo "still differs" || echo "did not change")"
  echo "$name: $what"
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
# Item n of the item list shows as a whole push button in the open dialog
# (open.ppm), nothing drawn over it: the sides of its frame (rows 4 to
# height - 5, below and above the round corners) are frame grey and the
# columns inside them the button's face.
button_whole() {
  local ditl=$1 n=$2 what=$3 top left bottom right x want
  read -r top left bottom right <<<"$(item_rect "$ditl" "$n")"
  for x_want in "$left 128" "$((left + 1)) 240" "$((right - 2)) 240" "$((right - 1)) 128"; do
    read -r x want <<<"$x_want"
    pamcut -left $((DX + x)) -top $((DY + top + 4)) -width 1 -height $((bottom - top - 8)) "$tmp/open.ppm" |
      pamtopnm -plain | awk -v want="$want" '{ for (i = 1; i <= NF; ++i) if (++t > 4 && $i != want) bad++ } END { exit bad > 0 }' ||
      fail "$what: the button is not drawn whole (column $x of the item list's $left to $right)"
  done
}
# Drags in the dialog from (x, y) by (dx, dy) in eight steps, in one run of
# xdotool.
drag() {
  local x=$1 y=$2 dx=$3 dy=$4 step moves=()
  for step in 1 2 3 4 5 6 7 8; do
    moves+=(mousemove $((DX + x + dx * step / 8)) $((DY + y + dy * step / 8)) sleep 0.05)
  done
  xdotool mousemove $((DX + x)) $((DY + y)) mousedown 1 "${moves[@]}" mouseup 1
}

# One dialog: Cancel by a click, then a change and OK by a click, and Undo.
# `change` drags in the dialog (x, y, dx, dy in its content).
round() {
  local item=$1 dlog=$2 ditl=$3
  shift 3
  open_dialog "$item" "$dlog"
  button_whole "$ditl" 1 "$item: OK"
  button_whole "$ditl" 2 "$item: Cancel"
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

open_framed_gradient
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
