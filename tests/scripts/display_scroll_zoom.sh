#!/usr/bin/env bash
# What a person does with a large image in the window, on a virtual X screen:
# starts the program on a 3000 x 2000 image, scrolls with the wheel, goes to
# the far corner with the keys, comes back with the scroll bars' page areas,
# zooms to 200 % with the bottom bar's button and back to 100 %. After each
# step the screenshot (xwd, counted with ImageMagick) must show the expected
# change. Each step is a function, so that further steps can be appended.
#
#   tests/scripts/display_scroll_zoom.sh <program> <repository>
#
# Exits 77 (skipped) when Xvfb, xdotool or ImageMagick is missing.
set -euo pipefail
program=$1
convert=/usr/bin/convert
for tool in Xvfb xwd xwininfo xdotool; do command -v "$tool" >/dev/null || exit 77; done
[ -x "$convert" ] || exit 77

tmp=$(mktemp -d "${TMPDIR:-/tmp}/display-scroll.XXXXXX")
xvfb_pid=""
app_pid=""
cleanup() {
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null && wait "$app_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null || true
  rm -rf "$tmp"
}
trap cleanup EXIT
export HOME="$tmp/home" XDG_CONFIG_HOME="$tmp/home/.config" XDG_RUNTIME_DIR="$tmp/run"
mkdir -p "$HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"

# Colours that nothing else on the screen uses.
red="rgb(220,20,30)"       # 100 x 100 at the image's top-left corner
green="rgb(12,200,34)"     # 100 x 100 at its bottom-right corner
magenta="rgb(200,30,190)"  # 40 x 40 about the middle of the first view

fail() {
  echo "display-scroll-zoom: $*" >&2
  cp "$tmp/shot.png" "${TMPDIR:-/tmp}/display-scroll-zoom-failed.png" 2>/dev/null || true
  exit 1
}

shot() { xwd -root -silent >"$tmp/shot.xwd" && "$convert" "xwd:$tmp/shot.xwd" "png:$tmp/shot.png"; }

# The number of screen pixels of a colour.
count() {
  "$convert" "$tmp/shot.png" -fill black +opaque "$1" -fill white -opaque "$1" \
    -format "%[fx:int(mean*w*h+0.5)]" info:
}

# Waits (up to 10 s) until the colour shows `op` `n` pixels (op: eq, ge, lt).
expect() {
  local colour=$1 op=$2 n=$3 what=$4 got=0
  for _ in $(seq 1 50); do
    shot
    got=$(count "$colour")
    case "$op" in
      eq) [ "$got" -eq "$n" ] && break ;;
      ge) [ "$got" -ge "$n" ] && break ;;
      lt) [ "$got" -lt "$n" ] && break ;;
    esac
    sleep 0.2
  done
  echo "display-scroll-zoom: $what: $got pixels of $colour"
  case "$op" in
    eq) [ "$got" -eq "$n" ] || fail "$what: expected $n" ;;
    ge) [ "$got" -ge "$n" ] || fail "$what: expected at least $n" ;;
    lt) [ "$got" -lt "$n" ] || fail "$what: expected fewer than $n" ;;
  esac
}

start_screen() {
  Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp 3>"$tmp/display" </dev/null >/dev/null 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 1 100); do grep -q . "$tmp/display" 2>/dev/null && break; sleep 0.1; done
  export DISPLAY=":$(head -n 1 "$tmp/display" | tr -dc '0-9')"
  unset WAYLAND_DISPLAY
}

start_program() {
  "$convert" -size 3000x2000 "xc:rgb(40,40,160)" \
    -fill "$red" -draw "rectangle 0,0 99,99" \
    -fill "$green" -draw "rectangle 2900,1900 2999,1999" \
    -fill "$magenta" -draw "rectangle 680,380 719,419" \
    -type TrueColor "$tmp/large.png"
  "$program" "$tmp/large.png" </dev/null >"$tmp/program.log" 2>&1 &
  app_pid=$!
  local geometry=""
  for _ in $(seq 1 100); do
    geometry=$(xwininfo -root -children 2>/dev/null | sed -n 's/.*"Pixvane".*  \([0-9]*\)x\([0-9]*\)+\([0-9]*\)+\([0-9]*\).*/\1 \2 \3 \4/p' | head -n 1)
    [ -n "$geometry" ] && break
    sleep 0.1
  done
  [ -n "$geometry" ] || fail "no window"
  read -r W H X Y <<<"$geometry"
  expect "$red" eq 10000 "the image's corner at 100 %"
  expect "$green" eq 0 "its far corner is out of view"
  xdotool mousemove $((X + W / 2)) $((Y + H / 2))
}

scroll_with_wheel() {
  xdotool click --repeat 6 --delay 50 5
  expect "$red" lt 10000 "the wheel scrolled down"
}

scroll_to_far_corner_with_keys() {
  for _ in 1 2 3 4 5 6; do xdotool key Next End; done
  expect "$green" eq 10000 "the keys reached the far corner"
  expect "$red" eq 0 "the near corner left the view"
}

scroll_back_with_scroll_bars() {
  # Page areas: above the vertical bar's thumb, just right of the horizontal
  # bar's left arrow (left of its thumb until the view is back at the left).
  for _ in 1 2 3 4; do xdotool mousemove $((X + W - 11)) $((Y + 150)) click 1; sleep 0.1; done
  for _ in 1 2 3 4; do xdotool mousemove $((X + 28)) $((Y + H - 44)) click 1; sleep 0.1; done
  expect "$red" eq 10000 "the scroll bars brought the near corner back"
}

zoom_to_200_and_back() {
  expect "$magenta" eq 1600 "the middle marker at 100 %"
  for _ in 1 2; do xdotool mousemove $((X + 76)) $((Y + H - 15)) click 1; sleep 0.3; done
  expect "$magenta" eq 6400 "the middle marker at 200 %"
  for _ in 1 2; do xdotool mousemove $((X + 57)) $((Y + H - 15)) click 1; sleep 0.3; done
  expect "$magenta" eq 1600 "the middle marker back at 100 %"
}

start_screen
start_program
scroll_with_wheel
scroll_to_far_corner_with_keys
scroll_back_with_scroll_bars
zoom_to_200_and_back
echo "display-scroll-zoom: every step showed its change"
