#!/usr/bin/env bash
# The desktop clipboard on a virtual X screen: an image opened in the
# program, selected and copied (Ctrl+A, Ctrl+C), is read by another X
# program (xclip) as image/png, and with the setting to copy TIFF as
# image/tiff, with every pixel unchanged; a PNG that xclip
# puts on the clipboard is pasted into the image (Ctrl+V) and copied again,
# and xclip then reads it from the program, again unchanged; so is a TIFF
# that xclip offers as image/tiff only.
#
#   tests/scripts/display_clipboard.sh <program>
#
# Exits 77 (skipped) when Xvfb, xdotool, xclip or ImageMagick is missing.
set -euo pipefail
program=$1
name=display-clipboard
command -v xclip >/dev/null || exit 77
source "$(dirname "$0")/display_lib.sh"
xclip_pid=""
trap 'if [ -n "$xclip_pid" ]; then kill "$xclip_pid" 2>/dev/null || true; fi; cleanup' EXIT

write_settings
# Copy also puts the selection on the clipboard as TIFF.
sed -i 's|</dict>|\t<key>edit copy image as pict and tiff to clipboard</key>\n\t<integer>1</integer>\n</dict>|' \
  "$XDG_CONFIG_HOME/pixvane/com.orbweaver.pixvane.plist"
# Noise in every pixel, so that any change shows.
"$convert" -size 64x48 xc: +noise Random -type TrueColor -depth 8 "PNG24:$tmp/probe.png"
"$convert" -size 40x30 xc: +noise Random -type TrueColor -depth 8 "PNG24:$tmp/other.png"

# The number of pixels in which two images differ (any error: "differ").
differing() { "$convert" "$1" "$2" -metric AE -compare -format '%[distortion]' info: 2>/dev/null || echo differ; }
# Whether the program owns the clipboard (it offers its own kind).
program_owns() { xclip -selection clipboard -t TARGETS -o 2>/dev/null | grep -q '^application/x-pixvane-'; }
# Waits (up to step_wait seconds) until the program owns the clipboard and
# offers PNG, then writes what xclip reads as image/png into the file.
read_clipboard() {
  clipboard_png() { program_owns && xclip -selection clipboard -t image/png -o >"$1" 2>/dev/null && [ -s "$1" ]; }
  wait_until clipboard_png "$1" || fail "the program did not put a PNG on the clipboard"
}
# Waits until another program (xclip) has taken the clipboard over.
taken_over() { ! program_owns; }

start_screen
"$program" --display "$tmp/probe.png" </dev/null >"$tmp/program.log" 2>&1 &
app_pid=$!
find_window
wait_for_menu_bar
sleep 1
# The image window is in front: select everything and copy.
xdotool key ctrl+a
sleep 0.3
xdotool key ctrl+c
read_clipboard "$tmp/copied.png"
[ "$("$identify" -format '%wx%h' "$tmp/copied.png")" = "64x48" ] || fail "the copy is not 64 x 48"
d=$(differing "$tmp/probe.png" "$tmp/copied.png")
echo "$name: copy to xclip: $d pixels differ"
[ "$d" = "0" ] || fail "the copied pixels differ"
xclip -selection clipboard -t TARGETS -o | grep -qx 'image/tiff' || fail "no image/tiff offered"
xclip -selection clipboard -t image/tiff -o >"$tmp/copied.tif"
[ "$("$identify" -format '%wx%h' "$tmp/copied.tif")" = "64x48" ] || fail "the TIFF copy is not 64 x 48"
d=$(differing "$tmp/probe.png" "$tmp/copied.tif")
echo "$name: copy to xclip as TIFF: $d pixels differ"
[ "$d" = "0" ] || fail "the TIFF's pixels differ"

# Another program's PNG pasted into the image, then copied back out.
xclip -quiet -selection clipboard -t image/png -i "$tmp/other.png" </dev/null >/dev/null 2>&1 &
xclip_pid=$!
wait_until taken_over || fail "xclip did not take the clipboard over"
xdotool mousemove $((X + W / 2)) $((Y + H / 2))
sleep 0.3
xdotool key ctrl+v
sleep 0.5
xdotool key ctrl+c
read_clipboard "$tmp/pasted.png"
[ "$("$identify" -format '%wx%h' "$tmp/pasted.png")" = "40x30" ] || fail "the pasted selection is not 40 x 30"
d=$(differing "$tmp/other.png" "$tmp/pasted.png")
echo "$name: paste from xclip and copy again: $d pixels differ"
[ "$d" = "0" ] || fail "the pasted pixels differ"

# Another program's TIFF (offered as image/tiff only) pasted and copied out.
"$convert" -size 30x20 xc: +noise Random -type TrueColor -depth 8 "TIFF:$tmp/third.tif"
kill "$xclip_pid" 2>/dev/null || true
xclip -quiet -selection clipboard -t image/tiff -i "$tmp/third.tif" </dev/null >/dev/null 2>&1 &
xclip_pid=$!
wait_until taken_over || fail "xclip did not take the clipboard over"
xdotool key ctrl+v
sleep 0.5
xdotool key ctrl+c
read_clipboard "$tmp/pasted-tiff.png"
[ "$("$identify" -format '%wx%h' "$tmp/pasted-tiff.png")" = "30x20" ] || fail "the pasted TIFF is not 30 x 20"
d=$(differing "$tmp/third.tif" "$tmp/pasted-tiff.png")
echo "$name: TIFF pasted from xclip and copied again: $d pixels differ"
[ "$d" = "0" ] || fail "the pasted TIFF's pixels differ"
echo "$name: ok"
