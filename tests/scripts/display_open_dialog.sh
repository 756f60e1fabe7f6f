#!/usr/bin/env bash
# Opens a JPEG as a person would: starts the program on a virtual X screen,
# presses Ctrl+O, goes into a folder of the open dialog by typing its name
# and Return, chooses the file the same way and checks that the image's
# pixels are on the screen (xwd screenshots judged by ImageMagick).
#
#   tests/scripts/display_open_dialog.sh <program>
#
# Exits 77 (skipped) when Xvfb, xdotool or ImageMagick is missing.
set -euo pipefail
program=$1
convert=/usr/bin/convert
for tool in Xvfb xwd xdotool; do command -v "$tool" >/dev/null || exit 77; done
[ -x "$convert" ] || exit 77

tmp=$(mktemp -d "${TMPDIR:-/tmp}/display-dialog.XXXXXX")
xvfb_pid=""
app_pid=""
cleanup() {
  [ -n "${KEEP_SHOTS:-}" ] && cp "$tmp"/*.png "$KEEP_SHOTS"/ 2>/dev/null || true
  if [ -n "$app_pid" ]; then kill -TERM "$app_pid" 2>/dev/null || true; wait "$app_pid" 2>/dev/null || true; fi
  if [ -n "$xvfb_pid" ]; then kill -TERM "$xvfb_pid" 2>/dev/null || true; wait "$xvfb_pid" 2>/dev/null || true; fi
  rm -rf "$tmp"
}
trap cleanup EXIT
export HOME="$tmp/home" XDG_CONFIG_HOME="$tmp/home/.config" XDG_RUNTIME_DIR="$tmp/run"
mkdir -p "$HOME/holiday" "$HOME/other" "$XDG_RUNTIME_DIR" "$XDG_CONFIG_HOME/pixvane"
chmod 700 "$XDG_RUNTIME_DIR"
# Settings of a user who has seen the first-steps dialog before.
cat >"$XDG_CONFIG_HOME/pixvane/com.orbweaver.pixvane.plist" <<'PLIST'
<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0">
<dict>
	<key>display show first steps</key>
	<integer>0</integer>
	<key>universal prefs valid</key>
	<integer>1</integer>
</dict>
</plist>
PLIST

# A 160 x 120 JPEG of one colour that nothing else on the screen uses; a
# second file in the folder so that the name has to be typed.
"$convert" -size 160x120 "xc:rgb(12,200,34)" -quality 95 "$tmp/home/holiday/meadow.jpg"
"$convert" -size 40x30 "xc:rgb(200,20,20)" "$tmp/home/holiday/apple.png"

Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp 3>"$tmp/display" </dev/null >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 1 100); do grep -q . "$tmp/display" 2>/dev/null && break; sleep 0.1; done
number=$(head -n 1 "$tmp/display" | tr -dc '0-9')
[ -n "$number" ] || { echo "display-open-dialog: Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$number"
unset WAYLAND_DISPLAY

"$program" --display </dev/null >"$tmp/program.log" 2>&1 &
app_pid=$!

window=""
for _ in $(seq 1 150); do
  kill -0 "$app_pid" 2>/dev/null || { echo "display-open-dialog: the program ended" >&2; cat "$tmp/program.log" >&2; exit 1; }
  window=$(xdotool search --name '^Pixvane$' 2>/dev/null | head -n 1 || true)
  [ -n "$window" ] && break
  sleep 0.2
done
[ -n "$window" ] || { echo "display-open-dialog: no window" >&2; exit 1; }

shot() { xwd -root -silent >"$tmp/screen.xwd" && "$convert" "xwd:$tmp/screen.xwd" "png:$1"; }
# Pixels near the image's colour (JPEG changes it a little).
count() {
  "$convert" "$1" -fuzz 6% -fill black +opaque "rgb(12,200,34)" -fill white -opaque "rgb(12,200,34)" \
    -format "%[fx:int(mean*w*h+0.5)]" info:
}
# Waits until the screen differs from the picture given (the program drew).
wait_change() {
  local before=$1 i
  for i in $(seq 1 50); do
    shot "$tmp/now.png"
    if [ "$("$convert" "$before" "$tmp/now.png" -metric AE -compare -format '%[distortion]' info: 2>/dev/null || echo 1)" != "0" ]; then
      return 0
    fi
    sleep 0.2
  done
  return 1
}

xdotool windowfocus --sync "$window"
# The program is ready once its menu bar is drawn (the screen shows more
# than the desktop colour).
for _ in $(seq 1 100); do
  shot "$tmp/start.png"
  [ "$("$convert" "$tmp/start.png" -format '%k' info:)" -gt 8 ] && break
  sleep 0.2
done
sleep 1

shot "$tmp/before.png"
xdotool key ctrl+o
wait_change "$tmp/before.png" || { echo "display-open-dialog: Ctrl+O showed nothing" >&2; exit 1; }
sleep 0.5
# Into the folder: type-select its name, Return opens it.
xdotool type --delay 60 holi
xdotool key Return
sleep 0.8
xdotool type --delay 60 mea
sleep 0.5
shot "$tmp/dialog.png"
xdotool key Return

found=0
for _ in $(seq 1 50); do
  shot "$tmp/after.png"
  found=$(count "$tmp/after.png")
  [ "$found" -ge $((160 * 120 * 9 / 10)) ] && break
  sleep 0.2
done
echo "display-open-dialog: $found pixels of the image's colour on the screen"
if [ "$found" -lt $((160 * 120 * 9 / 10)) ]; then
  echo "display-open-dialog: the image did not appear; program output:" >&2
  tail -n 20 "$tmp/program.log" >&2
  [ -n "${KEEP_SHOTS:-}" ] && cp "$tmp"/*.png "$KEEP_SHOTS"/
  exit 1
fi
# The dialog's preview showed the picture too, smaller, before it was opened.
preview=$(count "$tmp/dialog.png")
echo "display-open-dialog: $preview pixels of it in the dialog's preview"
[ -n "${KEEP_SHOTS:-}" ] && cp "$tmp"/*.png "$KEEP_SHOTS"/
if [ "$preview" -lt 1000 ]; then
  echo "display-open-dialog: the preview did not show the chosen file" >&2
  exit 1
fi
exit 0
