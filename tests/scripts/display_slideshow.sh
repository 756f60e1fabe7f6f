#!/usr/bin/env bash
# A full-screen slide show on a virtual X screen: the show's routines run
# from the test program (SlideshowOnScreen), which opens the display and
# keeps the slide up; the screenshot taken by scripts/display-check must
# show the slide where the show put it, equal to ImageMagick's resize of the
# file within a small error.
#
#   tests/scripts/display_slideshow.sh <test program> <repository>
#
# Exits 77 (skipped) when Xvfb or ImageMagick is missing.
set -euo pipefail
tests=$1
repo=$2
convert=/usr/bin/convert
compare=/usr/bin/compare
for tool in Xvfb xwd xwininfo; do command -v "$tool" >/dev/null || exit 77; done
[ -x "$convert" ] && [ -x "$compare" ] || exit 77

tmp=$(mktemp -d "${TMPDIR:-/tmp}/display-slideshow.XXXXXX")
trap '[ -n "${PV_KEEP:-}" ] || rm -rf "$tmp"' EXIT
export HOME="$tmp/home" XDG_CONFIG_HOME="$tmp/home/.config" XDG_RUNTIME_DIR="$tmp/run"
mkdir -p "$HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
export PV_SLIDESHOW_HOLD="$tmp"
# The test's own folder inside ours: display-check ends the program while it
# holds the slide, before the folder's owner removes it.
export TMPDIR="$tmp"

# The red of the circle in the middle of the slide shows once it is up.
"$repo/scripts/display-check" -o "$tmp/shot.png" -t 90 -c "rgb(224,32,48)" \
  "$tests" --gtest_filter='SlideshowOnScreen.*' | tee "$tmp/check.log"
window=$(sed -n 's/^display-check: window \([0-9]*\)x\([0-9]*\)+\(-\{0,1\}[0-9]*\)+\(-\{0,1\}[0-9]*\)$/\3 \4/p' "$tmp/check.log")
[ -s "$tmp/rect.txt" ] || { echo "display-slideshow: the show did not report its slide" >&2; exit 1; }
read -r left top width height _ <"$tmp/rect.txt"
read -r wx wy <<<"$window"
x=$((wx + left))
y=$((wy + top))
"$convert" "$tmp/shot.png" -crop "${width}x${height}+${x}+${y}" +repage -depth 8 "$tmp/shown.png"
"$convert" "$tmp/slide.png" -resize "${width}x${height}!" -depth 8 "$tmp/expected.png"
error=$({ "$compare" -metric MAE "$tmp/shown.png" "$tmp/expected.png" null: 2>&1 || true; } | sed -n 's/.*(\([0-9.e-]*\)).*/\1/p')
echo "display-slideshow: slide ${width}x${height} at +${x}+${y}, mean error $error"
awk -v e="$error" 'BEGIN { exit !(e != "" && e < 0.02) }' || {
  echo "display-slideshow: the slide on the screen differs from ImageMagick's resize (mean error $error)" >&2
  exit 1
}
