#!/usr/bin/env bash
# The slider dialogs on a virtual X screen: opens an image made by
# ImageMagick, opens Image > Brightness and Contrast, Effects > Gamma
# Correction, Effects > Dither > Threshold, Effects > Sharpen Edges and
# Effects > Unsharp Mask, drags a slider with the mouse and checks with screenshots
# (compared by ImageMagick) that the dialog's after-preview and the
# image in its window change while the dialog is open; Cancel gives the
# window its first picture back; the same drag with OK changes the image
# and Undo (Ctrl+Z) brings the first picture back.
#
#   tests/scripts/display_sliders.sh <program> [brightness|effects]
#
# The second argument runs the brightness dialog or the effects dialogs
# alone (CTest runs them as two tests side by side); without it, all five.
#
# Exits 77 (skipped) when Xvfb, xdotool or ImageMagick is missing.
set -euo pipefail
program=$1
rounds=${2:-all}
name=display-sliders
source "$(dirname "$0")/display_lib.sh"

# A settled user; the dialogs show their details and preview in the window.
write_settings 0 0 "edit fullscreen preview" 1 "edit effect show details" 1

# Waits (up to 20 s) until the screen, or the image's rectangle, differs
# from (op ne) or equals (op eq) a screenshot.
expect_screen() {
  local op=$1 reference=$2 what=$3 region=${4:-} d=-1 i
  for ((i = 0; i < 100; i++)); do
    shot
    differing_pixels_v "$reference" "$tmp/shot.ppm" ${region:+"$region"}
    d=$reply
    case "$op" in
      ne) [ "$d" != "0" ] && [ "$d" != "-1" ] && break ;;
      eq) [ "$d" = "0" ] && break ;;
    esac
    nap 0.2
  done
  echo "$name: $what: $d pixels differ"
  case "$op" in
    ne) [ "$d" != "0" ] && [ "$d" != "-1" ] || fail "$what: nothing changed" ;;
    eq) [ "$d" = "0" ] || fail "$what: $d pixels differ" ;;
  esac
}


open_framed_gradient
# The first picture, once the screen has settled.
settle
cp "$tmp/shot.ppm" "$tmp/first.ppm"

# Opens the dialog (content `size` as WxH) from the menu, drags the slider
# whose thumb is at (tx, ty) in the dialog by `dx` and checks the previews.
open_and_drag() {
  local title=$1 item=$2 size=$3 tx=$4 ty=$5 dx=$6 sub=${7:-}
  menu_choose "$title" "$item" "$sub"
  [ -n "$sub" ] && item=$sub
  expect_screen ne "$tmp/first.ppm" "$item opens its dialog"
  settle
  dialog_origin "${size%x*}" "${size#*x}"
  cp "$tmp/shot.ppm" "$tmp/open.ppm"
  # Pressed on the thumb, then eight moves 0.05 s apart, from one xdotool.
  local step moves=()
  for step in 1 2 3 4 5 6 7 8; do
    moves+=(mousemove $((DX + tx + dx * step / 8)) $((DY + ty)) sleep 0.05)
  done
  xdotool mousemove $((DX + tx)) $((DY + ty)) mousedown 1 "${moves[@]}"
  # Still pressed: the previews follow the slider.
  expect_screen ne "$tmp/open.ppm" "$item: the image in its window follows the drag" "$image"
  xdotool mouseup 1
  # The after item: 130 x 130 at (150, 28) in every one of these dialogs.
  expect_screen ne "$tmp/open.ppm" "$item: the after-preview shows the change" "130x130+$((DX + 150))+$((DY + 28))"
}

slider_round() {
  local title=$1 item=$2 sub=${7:-}
  [ -n "$sub" ] && item=$sub
  open_and_drag "$@"
  xdotool key Escape
  expect_screen eq "$tmp/first.ppm" "$item: Cancel gave the window its first picture back"
  open_and_drag "$@"
  xdotool key Return
  expect_screen ne "$tmp/first.ppm" "$item: OK changed the image" "$image"
  sleep 0.5
  xdotool key ctrl+z
  expect_screen eq "$tmp/first.ppm" "$item: Undo brought the first picture back" "$image"
  # The screen is back as a whole (the window's title too) once it settles.
  settle
  cp "$tmp/shot.ppm" "$tmp/first.ppm"
}

if [ "$rounds" != effects ]; then
  # Red brightness: item 6 at (140, 214) to (440, 230), -100 to 100, thumb in the middle.
  slider_round Image "Brightness and Contrast…" 540x556 290 222 90
fi
if [ "$rounds" != brightness ]; then
  # The gamma change: item 9 at (90, 198) to (340, 214), -1.5 to 1.5, thumb in the middle.
  slider_round Effects "Gamma Correction…" 440x330 215 206 70
  # The threshold: item 9 at (90, 198) to (340, 214), 0 to 255 at 128.
  slider_round Effects Dither 440x260 215 206 60 "Threshold…"
  # The sharpening strength: item 14 at (90, 198) to (340, 214), 1 to 50 with
  # the eight-neighbour matrix of fresh settings, the thumb at the left end.
  slider_round Effects "Sharpen Edges" 440x330 96 206 120
  # The unsharp mask's radius: item 12 at (130, 198) to (340, 214), the
  # 6 pixels of fresh settings near the left end (the mask works in place on
  # the previews and, with OK, on the image).
  slider_round Effects "Unsharp Mask…" 440x330 145 206 60
fi

kill -TERM "$app_pid" 2>/dev/null || true
wait "$app_pid" 2>/dev/null || true
app_pid=""
echo "$name: every slider dialog previewed, cancelled, applied and undid its change"
