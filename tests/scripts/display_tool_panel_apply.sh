#!/usr/bin/env bash
# Applying the tool panel's midtone slider on a virtual X screen: the
# program starts on the 3000 x 2000 test image with the panel shown; the
# midtone slider is dragged to the left, Apply is clicked, and File > Save
# must then write the file (the image was changed by Apply), with the red
# corner darker in the saved file as judged by ImageMagick.
#
#   tests/scripts/display_tool_panel_apply.sh <program>
#
# Exits 77 (skipped) when Xvfb, xdotool or ImageMagick is missing.
set -euo pipefail
program=$1
name=display-tool-panel-apply
source "$(dirname "$0")/display_lib.sh"

write_settings 0 0 "edit show picture tools" 1 "edit fullscreen preview" 1 "operator autoresize" 0

start_screen
mkdir -p "$tmp/pics"
image="$tmp/pics/large.bmp"
make_corner_image "$image"
before=$(cksum <"$image")
start_with_menu_layout "$image"
find_window
wait_for_menu_bar
step_wait=60 expect "$red" ge 9000 "the image's corner below the panel"
read -r rx ry _ _ <<<"$(box_of_colour "$red" 0)"
# The panel is the 100 pixels above the image. Its midtone slider spans
# x 217 to 423 and y 70 to 95 of it, its thumb in the middle at value 100;
# Apply is at x 690 to 843, y 70 to 90.
px=$rx py=$((ry - 100))
echo "$name: the panel's top left at $px,$py"
xdotool mousemove $((px + 320)) $((py + 82)) mousedown 1
sleep 0.2
for x in 300 280 260 240 225; do xdotool mousemove $((px + x)) $((py + 82)); sleep 0.1; done
xdotool mouseup 1
sleep 0.5
xdotool mousemove $((px + 766)) $((py + 80)) click 1
sleep 2
menu_choose "File" "Save"
end=$((SECONDS + step_wait))
while [ "$(cksum <"$image")" = "$before" ] && [ "$SECONDS" -lt "$end" ]; do nap 0.2; done
[ "$(cksum <"$image")" != "$before" ] || fail "Save wrote nothing: applying the midtone did not mark the image changed"
red_before=$("$convert" -size 1x1 "xc:$red" -format "%[fx:int(255*mean.r+0.5)]" info:)
# Read once written whole (a file being written reads short, or not at all).
darker() {
  red_now=$("$convert" "$image" -crop 100x100+0+0 +repage -format "%[fx:int(255*mean.r+0.5)]" info: 2>/dev/null || true)
  [ -n "$red_now" ] && [ "$red_now" -lt "$red_before" ]
}
wait_until darker || true
echo "$name: the saved corner's red is $red_now (was $red_before)"
[ "$red_now" -lt "$red_before" ] || fail "the saved corner is not darker"
kill -0 "$app_pid" 2>/dev/null || fail "the program ended while saving"
