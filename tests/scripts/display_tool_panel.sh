#!/usr/bin/env bash
# The image window's tool panel on a virtual X screen: the program starts on
# the 3000 x 2000 test image with the panel switched on, so the image begins
# 100 pixels below the window's top; dragging the brightness slider to the
# left darkens the red corner in the view at once (live redraw), before the
# button is let go.
#
#   tests/scripts/display_tool_panel.sh <program>
#
# Exits 77 (skipped) when Xvfb, xdotool or ImageMagick is missing.
set -euo pipefail
program=$1
name=display-tool-panel
source "$(dirname "$0")/display_lib.sh"

write_settings 0 0
sed -i "s|</dict>|\
	<key>edit show picture tools</key><integer>1</integer>\n\
	<key>edit fullscreen preview</key><integer>1</integer>\n\
	<key>operator autoresize</key><integer>0</integer>\n\
</dict>|" "$XDG_CONFIG_HOME/pixvane/com.orbweaver.pixvane.plist"

# The bounding box "w h x y" of a colour on the screen.
box() {
  "$convert" "$tmp/shot.ppm" -fuzz "$fuzz" -fill black +opaque "$1" -fill white -opaque "$1" -format "%@" info: |
    sed 's/[x+]/ /g'
}

start_screen
make_corner_image "$tmp/large.bmp"
"$program" "$tmp/large.bmp" </dev/null >"$tmp/program.log" 2>&1 &
app_pid=$!
find_window
# The first picture of a large image: as long as the window may take.
step_wait=60 expect "$red" ge 9000 "the image's corner below the panel"
read -r _ _ rx ry <<<"$(box "$red")"
# The panel is the 100 pixels above the image; its brightness slider spans
# x 7 to 213 and y 30 to 55 of it, its thumb in the middle at value 100.
px=$rx py=$((ry - 100))
echo "$name: the panel's top left at $px,$py"
xdotool mousemove $((px + 110)) $((py + 42)) mousedown 1
sleep 0.2
for x in 90 70 50 30 15; do xdotool mousemove $((px + x)) $((py + 42)); sleep 0.1; done
expect "$red" lt 100 "the view darkened while the slider moved"
xdotool mouseup 1
expect "$red" lt 100 "the darker view stays after the slider is let go"
# The corner is still there, only darker.
mean=$("$convert" "$tmp/shot.ppm" -crop "100x100+$rx+$ry" +repage -format "%[fx:int(100*mean.r+0.5)]" info:)
echo "$name: the corner's red is now $mean % (86 % before)"
[ "$mean" -gt 5 ] && [ "$mean" -lt 75 ] || fail "the corner is not a darker red"
