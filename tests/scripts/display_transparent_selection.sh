#!/usr/bin/env bash
# Make Selection Transparent on an indexed GIF on a virtual X screen, as a
# person does it: a selection dragged across the middle black stripe, Edit >
# Make Selection Transparent, File > Save. The GIF's palette ends in a black
# entry no pixel uses, like the palettes most writers pad. ImageMagick judges
# the saved file: the selected area is transparent, the black outside it
# stays opaque; the program is still running after the save.
#
#   tests/scripts/display_transparent_selection.sh <program>
#
# Exits 77 (skipped) when Xvfb, xdotool or ImageMagick is missing.
set -euo pipefail
program=$1
name=display-transparent-selection
source "$(dirname "$0")/display_lib.sh"

mark="rgb(200,0,0)"
mkdir -p "$tmp/pics"
gif="$tmp/pics/stripes.gif"
"$convert" -size 200x100 xc:white -fill black -draw "rectangle 0,0 199,9" -draw "rectangle 0,40 199,59" \
  -fill "$mark" -draw "rectangle 0,90 199,99" "$gif"
# Four entries, the last a black no pixel uses.
"$identify" -verbose "$gif" | grep -q "3: (0,0,0)" || exit 77
before=$(cksum <"$gif")

write_settings 0 - "edit default tool" 3 "edit last tool" 3 "edit show anchor" 0
start_screen
start_with_menu_layout "$gif"
find_window
wait_for_menu_bar
expect "$mark" eq 2000 "the image's red stripe"
read -r mx my _ _ <<<"$(box_of_colour "$mark" 0)"
ox=$mx oy=$((my - 90))

# The selection from image pixel (50, 20) to (150, 80).
xdotool mousemove $((ox + 50)) $((oy + 20)) mousedown 1
sleep 0.2
for s in 1 2 3 4; do
  xdotool mousemove $((ox + 50 + 25 * s)) $((oy + 20 + 15 * s))
  sleep 0.1
done
sleep 0.2
xdotool mouseup 1
sleep 0.5
menu_choose "Edit" "Make Selection Transparent"
sleep 1
menu_choose "File" "Save"
end=$((SECONDS + step_wait))
while [ "$(cksum <"$gif")" = "$before" ] && [ "$SECONDS" -lt "$end" ]; do nap 0.2; done
[ "$(cksum <"$gif")" != "$before" ] || fail "Save wrote nothing: the change was not marked"
# Alpha at: the black stripe inside and outside the area, the white inside
# the area, the top stripe and the red stripe; read once the file is
# written whole.
transparent_alone() {
  alpha=$("$convert" "$gif" -alpha on \
    -format '%[fx:p{100,50}.a] %[fx:p{10,50}.a] %[fx:p{100,30}.a] %[fx:p{100,5}.a] %[fx:p{100,95}.a]' info: 2>/dev/null || true)
  [ "$alpha" = "0 1 0 1 1" ]
}
wait_until transparent_alone || true
kill -0 "$app_pid" 2>/dev/null || fail "the program ended while saving"
echo "$name: alpha of the saved file: $alpha"
[ "$alpha" = "0 1 0 1 1" ] || fail "the saved area is not transparent alone (alpha $alpha, want 0 1 0 1 1)"
echo "$name: ok"
