#!/usr/bin/env bash
# Keys a person presses in the window: Escape and Ctrl+. cancel the
# first-steps dialog, and the Super key serves as the Mac's Control key, so
# Super+H chooses the menu item shown as "Control+H" (mirror horizontally).
# Starts the program on a virtual X screen and judges xwd screenshots with
# ImageMagick.
#
#   tests/scripts/display_keys.sh <program>
#
# Exits 77 (skipped) when Xvfb, xdotool or ImageMagick is missing.
set -euo pipefail
program=$1
convert=/usr/bin/convert
for tool in Xvfb xwd xdotool; do command -v "$tool" >/dev/null || exit 77; done
[ -x "$convert" ] || exit 77

tmp=$(mktemp -d "${TMPDIR:-/tmp}/display-keys.XXXXXX")
xvfb_pid=""
app_pid=""
stop_app() {
  if [ -n "$app_pid" ]; then kill -TERM "$app_pid" 2>/dev/null || true; wait "$app_pid" 2>/dev/null || true; fi
  app_pid=""
}
cleanup() {
  [ -n "${KEEP_SHOTS:-}" ] && cp "$tmp"/*.png "$KEEP_SHOTS"/ 2>/dev/null || true
  stop_app
  if [ -n "$xvfb_pid" ]; then kill -TERM "$xvfb_pid" 2>/dev/null || true; wait "$xvfb_pid" 2>/dev/null || true; fi
  rm -rf "$tmp"
}
trap cleanup EXIT
fail() { echo "display-keys: $*" >&2; tail -n 20 "$tmp/program.log" >&2 || true; exit 1; }

export HOME="$tmp/home" XDG_CONFIG_HOME="$tmp/home/.config" XDG_RUNTIME_DIR="$tmp/run"
mkdir -p "$HOME" "$XDG_RUNTIME_DIR" "$XDG_CONFIG_HOME/pixvane"
chmod 700 "$XDG_RUNTIME_DIR"
# A new user: the first-steps dialog comes at the first idle moment.
cat >"$XDG_CONFIG_HOME/pixvane/com.orbweaver.pixvane.plist" <<'PLIST'
<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0">
<dict>
	<key>display show first steps</key>
	<integer>1</integer>
	<key>universal prefs valid</key>
	<integer>1</integer>
</dict>
</plist>
PLIST
# Red on the left, green on the right.
"$convert" -size 120x100 "xc:rgb(200,20,20)" -size 120x100 "xc:rgb(12,200,34)" +append -type TrueColor \
  "$tmp/halves.png"

Xvfb -displayfd 3 -screen 0 1280x900x24 -nolisten tcp 3>"$tmp/display" </dev/null >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 1 100); do grep -q . "$tmp/display" 2>/dev/null && break; sleep 0.1; done
number=$(head -n 1 "$tmp/display" | tr -dc '0-9')
[ -n "$number" ] || fail "Xvfb did not start"
export DISPLAY=":$number"
unset WAYLAND_DISPLAY

shot() { xwd -root -silent >"$tmp/screen.xwd" && "$convert" "xwd:$tmp/screen.xwd" "png:$1"; }
# The left edge of the pixels of a colour, or -1 when there are none.
left_of() {
  local mask=("$convert" "$1" -fill black +opaque "$2" -fill white -opaque "$2")
  if [ "$("${mask[@]}" -format '%[fx:mean]' info:)" = "0" ]; then echo -1; return; fi
  "${mask[@]}" -trim -format '%X' info: | tr -d '+'
}
# White pixels below the menu bar: most of the dialog (about 420 x 220
# pixels) while it shows.
white_count() {
  "$convert" "$1" -crop +0+40 +repage -fill black +opaque white -format '%[fx:int(mean*w*h+0.5)]' info:
}

start() {
  "$program" --display "$@" </dev/null >"$tmp/program.log" 2>&1 &
  app_pid=$!
  local window=""
  for _ in $(seq 1 150); do
    kill -0 "$app_pid" 2>/dev/null || fail "the program ended"
    window=$(xdotool search --name '^Pixvane$' 2>/dev/null | head -n 1 || true)
    [ -n "$window" ] && break
    sleep 0.2
  done
  [ -n "$window" ] || fail "no window"
  xdotool windowfocus --sync "$window"
}
# Waits for the first-steps dialog; then presses the key and waits for it to go.
cancel_first_steps_with() {
  local key=$1 white=0
  for _ in $(seq 1 75); do
    shot "$tmp/first-steps.png"
    white=$(white_count "$tmp/first-steps.png")
    [ "$white" -gt 40000 ] && break
    sleep 0.2
  done
  [ "$white" -gt 40000 ] || fail "the first-steps dialog did not appear"
  sleep 0.3
  xdotool key "$key"
  for _ in $(seq 1 25); do
    shot "$tmp/after-$key.png"
    [ "$(white_count "$tmp/after-$key.png")" -lt 5000 ] &&
      { echo "display-keys: $key closed the first-steps dialog"; return; }
    sleep 0.2
  done
  fail "$key did not cancel the first-steps dialog"
}

# 1. Escape.
start
cancel_first_steps_with Escape
stop_app

# 2. Ctrl+. (Command-period), then Super+H on an image handed to the program.
start
cancel_first_steps_with ctrl+period
"$program" "$tmp/halves.png" >/dev/null 2>&1 || fail "the file was not handed to the running program"
red=-1
for _ in $(seq 1 50); do
  shot "$tmp/image.png"
  red=$(left_of "$tmp/image.png" "rgb(200,20,20)")
  green=$(left_of "$tmp/image.png" "rgb(12,200,34)")
  [ "$red" -ge 0 ] && [ "$green" -ge 0 ] && break
  sleep 0.2
done
[ "$red" -ge 0 ] && [ "$green" -ge 0 ] || fail "the image did not appear"
[ "$red" -lt "$green" ] || fail "red is not on the left before the mirror ($red, $green)"
xdotool key super+h
for _ in $(seq 1 25); do
  shot "$tmp/mirrored.png"
  red=$(left_of "$tmp/mirrored.png" "rgb(200,20,20)")
  green=$(left_of "$tmp/mirrored.png" "rgb(12,200,34)")
  [ "$red" -gt "$green" ] && { echo "display-keys: Super+H mirrored the image"; exit 0; }
  sleep 0.2
done
fail "Super+H did not mirror the image (red at $red, green at $green)"
