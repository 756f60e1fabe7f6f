#!/usr/bin/env bash
# The palettes beside an image window on a virtual X screen: the program
# starts on a 3000 x 2000 image with its tool box, navigator and detail
# palettes shown. The tool box must show its swatch and its tool icons (a
# cell compared with the icon's own picture); dragging the navigator's frame
# must scroll the image to its far corner and back; with the mouse over the
# image, the detail palette must show the pixels under it magnified 4 times
# (compared with ImageMagick's crop of the same pixels, scaled by 4); Tab
# must hide the palettes and the next Tab bring back each of them.
#
#   tests/scripts/display_palettes.sh <program> <repository>
#
# Exits 77 (skipped) when Xvfb, xdotool or ImageMagick is missing.
set -euo pipefail
program=$1
repo=$2
name=display-palettes
source "$(dirname "$0")/display_lib.sh"

orange="rgb(250,120,10)"  # the foreground colour of the tool box's swatch
marks="rgb(5,250,250)"    # the detail palette's centre marks

write_settings 0 1
sed -i "s|</dict>|\
	<key>show reference window</key><integer>1</integer>\n\
	<key>show detail window</key><integer>1</integer>\n\
	<key>detail window zoom</key><integer>400</integer>\n\
	<key>display detail width</key><integer>160</integer>\n\
	<key>display detail height</key><integer>120</integer>\n\
	<key>edit last v color</key><string>#FA780A</string>\n\
	<key>detail farb rec</key><string>#05FAFA</string>\n\
</dict>|" "$XDG_CONFIG_HOME/pixvane/com.orbweaver.pixvane.plist"

# The bounding box "w h x y" of a colour on the screen (within the area
# "WxH+X+Y" when given).
box() {
  "$convert" "$tmp/shot.ppm" ${2:+-crop "$2" +repage} -fuzz "$fuzz" -fill black +opaque "$1" -fill white \
    -opaque "$1" -format "%@" info: | sed 's/[x+]/ /g'
}

# A rectangle of the screenshot against an expected picture (both as
# "WxH+X+Y" crops): the number of differing pixels.
differ() {
  "$convert" "$tmp/shot.ppm" -crop "$2" +repage "$tmp/got.png"
  "$convert" "$1" -crop "$3" +repage "$tmp/want.png"
  "$convert" "$tmp/got.png" "$tmp/want.png" -metric AE -compare -format '%[distortion]' info: 2>/dev/null || true
}

start_screen
make_corner_image "$tmp/large.bmp"
"$program" "$tmp/large.bmp" </dev/null >"$tmp/program.log" 2>&1 &
app_pid=$!
find_window
# The first picture of a large image: as long as the window may take.
step_wait=60 expect "$red" ge 10000 "the image's corner at 100 %"

# ---- The tool box: the pattern swatch (59 x 16, the solid pattern in the
# foreground colour) above the foreground swatch (51 x 16), and the pointer
# tool's cell drawn from its icon's picture.
expect "$orange" ge 1600 "the tool box's pattern and foreground swatches (less their pop-up markers)"
read -r sw sh sx sy <<<"$(box "$orange")"
[ "$sw" -ge 51 ] && [ "$sh" -eq 38 ] || fail "the swatches span ${sw}x$sh"
tx=$((sx - 4)) ty=$((sy - 480))  # the tool box's content origin on the screen
# The colour set is on by default: the pointer's strokes in blue.
{
  echo "P3"
  echo "32 32 255"
  grep -v '^#\|^key' "$repo/resources/icns/4041-Pointer in colour.art" | sed 's/b/31 87 200 /g; s/[o.]/255 255 255 /g'
} >"$tmp/pointer.ppm"
"$convert" "$tmp/pointer.ppm" -type TrueColor "$tmp/pointer.png"
d=$(differ "$tmp/pointer.png" "32x32+$((tx + 1))+$((ty + 1))" "32x32+0+0")
echo "$name: the pointer tool's cell differs from its icon in $d pixels"
[ "$d" = "0" ] || fail "the tool box does not show the pointer icon"
expect_dark_cells=0
for t in 2 4 6 8 10 12; do
  dark=$("$convert" "$tmp/shot.ppm" -crop "32x32+$((tx + 1))+$((ty + 1 + 33 * (t / 2)))" +repage -threshold 50% -negate \
    -format "%[fx:int(mean*w*h+0.5)]" info:)
  [ "$dark" -gt 10 ] && expect_dark_cells=$((expect_dark_cells + 1))
done
echo "$name: $expect_dark_cells of 6 further cells of the left column show an icon"
[ "$expect_dark_cells" -eq 6 ] || fail "tool icons are missing"

# ---- The navigator: its preview shows the image's yellow corner (5 x 5 at
# the preview's top right, 150 x 100 centred in the 150 x 150 palette).
read -r _ _ yx yy <<<"$(box "$yellow")"
nx=$((yx - 145)) ny=$((yy - 25))
echo "$name: the navigator's content at $nx,$ny"
xdotool mousemove $((nx + 12)) $((ny + 37)) mousedown 1
for step in 1 2 3 4 5 6; do
  xdotool mousemove $((nx + 12 + 40 * step)) $((ny + 37 + 30 * step))
  sleep 0.1
done
xdotool mouseup 1
expect "$green" ge 10000 "the navigator scrolled to the far corner"
expect "$red" lt 100 "the near corner left the view"
xdotool mousemove $((nx + 144)) $((ny + 119)) mousedown 1
for step in 1 2 3 4 5 6; do
  xdotool mousemove $((nx + 144 - 40 * step)) $((ny + 119 - 30 * step))
  sleep 0.1
done
xdotool mouseup 1
expect "$red" ge 10000 "the navigator scrolled back"
expect "$green" lt 100 "the far corner left the view"

# ---- The detail palette: the mouse over image pixel (690, 390), near the
# magenta square's top-left corner. The palette (found by its four marks,
# which touch its four edges) shows image pixels 671 to 710 by 376 to 405,
# 4 palette pixels each way per image pixel.
read -r _ _ rx ry <<<"$(box "$red" "1000x1000+0+0")"
xdotool mousemove $((rx + 690)) $((ry + 390))
sleep 0.5
xdotool mousemove $((rx + 691)) $((ry + 390))
sleep 0.2
xdotool mousemove $((rx + 690)) $((ry + 390))
expect "$magenta" ge 12000 "the detail palette shows the magenta square"
read -r dw dh dx dy <<<"$(box "$marks")"
[ "$dw" -eq 160 ] && [ "$dh" -eq 120 ] || fail "the detail palette's marks span ${dw}x$dh"
"$convert" "$tmp/large.bmp" -crop 40x30+671+376 +repage -sample 400% "$tmp/loupe.png"
# Waits (up to step_wait seconds) until the palette has followed the last
# move.
end=$((SECONDS + step_wait))
while :; do
  shot
  same=0
  for area in "56x38+14+12" "66x46+84+64"; do
    read -r aw ah ax ay <<<"$(echo "$area" | sed 's/[x+]/ /g')"
    d=$(differ "$tmp/loupe.png" "${aw}x$ah+$((dx + ax))+$((dy + ay))" "$area")
    [ "$d" = "0" ] && same=$((same + 1))
  done
  [ "$same" -eq 2 ] || [ "$SECONDS" -ge "$end" ] && break
  nap 0.2
done
echo "$name: the detail palette's last difference from ImageMagick's pixels: $d"
[ "$same" -eq 2 ] || fail "the detail palette does not show the pixels under the mouse"

# ---- Tab (the mouse over the image) hides the palettes, the next Tab brings
# back each of them: the tool box's swatches and the detail palette's marks.
settle
marks_shown=$(count "$marks")
xdotool key Tab
expect "$orange" lt 10 "the first Tab hid the tool box"
expect "$marks" lt 1 "the first Tab hid the detail palette"
xdotool key Tab
expect "$orange" ge 1600 "the second Tab brought the tool box back"
expect "$marks" ge "$marks_shown" "the second Tab brought the detail palette back"
echo "$name: every step showed its change"
