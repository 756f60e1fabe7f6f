#!/usr/bin/env bash
# The text tool on a virtual X screen: on a white image with the text tool
# (chosen by the settings), a click opens the text box, typed text shows in the box in
# the tool's colour (black), characters beyond Mac Roman included, and a
# click outside the box commits it as a text layer, which the window keeps
# showing over the image.
#
#   tests/scripts/display_text.sh <program>
#
# Exits 77 (skipped) when Xvfb, xdotool, xmodmap or ImageMagick is missing.
set -euo pipefail
program=$1
name=display-text
source "$(dirname "$0")/display_lib.sh"

write_settings 0 - "edit unicode input" 1 "edit layer creation active" 1 "edit default tool" 1 \
  "edit last tool" 20 "edit text size base 72 ppi" 1

command -v xmodmap >/dev/null || exit 77
start_screen
# Keys of their own for the letters the screen's keyboard map lacks (é as well
# as those beyond Mac Roman): xdotool would bind each to a spare key only while
# it types it, and a busy program that reads the key after the binding is
# undone gets another letter or none.
xmodmap -e "keycode 248 = eacute Eacute" -e "keycode 250 = zcaron" -e "keycode 251 = Cyrillic_zhe Cyrillic_ZHE"
# The program started on the image alone (no menu layout recorded).
start_on() {
  "$program" "$@" </dev/null >"$tmp/program.log" 2>&1 &
  app_pid=$!
}
open_marked_white_image "$tmp/white.png" start_on --display "$tmp/white.png"
expect_ink lt 5 "nothing written yet"

# The text tool is the image's tool from the start (the settings above).
xdotool mousemove "$cx" "$cy"
sleep 0.2
xdotool click 1
sleep 0.5
xdotool type --delay 60 "Hello Caf"
xdotool key eacute
expect_ink ge 60 "the typed text in the box"
# The counts compared below are taken once every typed key has shown.
settle
latin=$(ink "$bl" "$bt" "$br" "$bb")
# Characters Mac Roman lacks arrive as the host's text and show as glyphs.
xdotool key --delay 60 space zcaron space shift+Cyrillic_zhe Cyrillic_zhe
expect_ink ge $((latin + 40)) "the text beyond Mac Roman in the box"
settle
boxed=$(ink "$bl" "$bt" "$br" "$bb")
echo "$name: the whole text in the box: $boxed dark pixels"

# A click far from the box commits the text into a layer.
xdotool mousemove $((ox + $(z 300))) $((oy + $(z 260)))
sleep 0.2
xdotool click 1
# The layer shows the whole text; only the box's frame and caret are gone.
expect_ink ge $((boxed * 85 / 100)) "the committed text layer"
grep -q "not available" "$tmp/program.log" && fail "a step said it is not available"
echo "$name: ok"
