#!/usr/bin/env bash
# The system beep on a virtual X screen: with the About box open (a modal
# dialog), a click into the image window behind it rings the desktop's bell
# once (heard by an XKB listener) and changes nothing; a click inside the
# box, and a click into the image with no dialog open, ring nothing.
#
#   tests/scripts/display_beep.sh <program> <bell_watch>
#
# Exits 77 (skipped) when Xvfb, xdotool or ImageMagick is missing.
set -euo pipefail
program=$1
watcher=$2
name=display-beep
source "$(dirname "$0")/display_lib.sh"
[ -x "$watcher" ] || exit 77

banner="rgb(23,140,201)"   # the About box's first picture
"$convert" -size 600x400 "xc:$backdrop" -fill "$red" -draw "rectangle 0,0 99,99" -type TrueColor "$tmp/probe.png"

write_settings 0 0
start_screen
"$watcher" >"$tmp/bells" 2>"$tmp/bell_watch.log" &
watch_pid=$!
trap 'kill "$watch_pid" 2>/dev/null || true; cleanup' EXIT
wait_until grep -q ready "$tmp/bells" 2>/dev/null || true
grep -q ready "$tmp/bells" || fail "the bell listener did not start: $(cat "$tmp/bell_watch.log")"
bells() { grep -c '^bell$' "$tmp/bells" || true; }
# Waits up to `step_wait` seconds for the bell count to reach $1; then
# checks it is exactly $1.
expect_bells() {
  local want=$1 what=$2 end=$((SECONDS + ${3:-$step_wait}))
  while [ "$(bells)" -lt "$want" ] && [ "$SECONDS" -lt "$end" ]; do nap 0.1; done
  [ "$(bells)" -eq "$want" ] || fail "$what: $(bells) bells, expected $want"
  echo "$name: $what: $(bells) bells"
}

start_with_menu_layout --display "$tmp/probe.png"
find_window
wait_for_menu_bar
expect "$red" ge 9000 "the image shows its red corner"
settle
read -r rx ry rw rh <<<"$(box_of_colour "$red")"

# No dialog: a click into the image is an ordinary click.
xdotool mousemove $((rx + rw / 2)) $((ry + rh / 2)) click 1
nap 1
expect_bells 0 "a click into the image without a dialog" 1

menu_choose Pixvane "About Pixvane…"
expect "$banner" ge 15000 "the About box opened"
settle
shot
box_of_colour_v "$red"
[ "$reply" != none ] || fail "the About box covers the image's red corner"
read -r rx ry rw rh <<<"$reply"
cp "$tmp/shot.ppm" "$tmp/before.ppm"
read -r PX PY <<<"$("$convert" "$tmp/shot.ppm" -fill black +opaque "$banner" -fill white -opaque "$banner" \
  -trim -format '%X %Y' info: | tr -d '+')"

# Into the image behind the box: one bell, the box stays, nothing changes.
xdotool mousemove $((rx + rw / 2)) $((ry + rh / 2)) click 1
expect_bells 1 "a click into the image behind the About box"
expect "$banner" ge 15000 "the About box stays open"
changed=$(differing_pixels "$tmp/before.ppm" "$tmp/shot.ppm")
[ "$changed" -lt 50 ] || fail "the click behind the box changed $changed pixels"

# Into the box's own picture: no bell.
xdotool mousemove $((PX + 40)) $((PY + 30)) click 1
nap 1
expect_bells 1 "a click inside the About box" 1

# OK (resources/DITL/128-About.ditl: 294 330 314 410, content 10 pixels up
# and left of the picture) closes it.
xdotool mousemove $((PX - 10 + 370)) $((PY - 10 + 304)) click 1
expect "$banner" eq 0 "OK closed the About box"
expect_bells 1 "closing the box"
echo "$name: ok"
