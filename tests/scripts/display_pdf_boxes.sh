#!/usr/bin/env bash
# PDF pages on a virtual X screen, as the PDF options choose their box: a
# page whose media box (200 x 100 points, cyan) is larger than its crop box
# (100 x 50 points, magenta, in the middle) opens whole with "Media box"
# chosen and as its crop box alone with "Crop box" chosen; the screenshots
# count each colour's pixels. Then the page's folder in a browser window:
# its thumbnail (128 x 64) shows the same box as each choice, though pages
# open at 300 dpi.
#
#   tests/scripts/display_pdf_boxes.sh <program>
#
# Exits 77 (skipped) when Xvfb, xdotool, ImageMagick or poppler's tools are
# missing.
set -euo pipefail
program=$1
name=display-pdf-boxes
source "$(dirname "$0")/display_lib.sh"
for tool in /usr/bin/pdfinfo /usr/bin/pdftoppm; do [ -x "$tool" ] || exit 77; done

page_cyan="rgb(0,255,255)"
page_magenta="rgb(255,0,255)"
mkdir -p "$HOME/pictures"
pdf="$HOME/pictures/boxes.pdf"
# One page; the offsets of its cross-reference table are counted here.
content="0 1 1 rg 0 0 200 100 re f 1 0 1 rg 50 25 100 50 re f"
objects=("<< /Type /Catalog /Pages 2 0 R >>" "<< /Type /Pages /Kids [3 0 R] /Count 1 >>"
  "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 100] /CropBox [50 25 150 75] /Contents 4 0 R >>"
  "<< /Length ${#content} >>
stream
$content
endstream")
{
  body="%PDF-1.4"$'\n'
  offsets=()
  for i in "${!objects[@]}"; do
    offsets+=("${#body}")
    body+="$((i + 1)) 0 obj"$'\n'"${objects[$i]}"$'\n'"endobj"$'\n'
  done
  xref=${#body}
  body+="xref"$'\n'"0 5"$'\n'"0000000000 65535 f "$'\n'
  for o in "${offsets[@]}"; do body+=$(printf '%010d 00000 n ' "$o")$'\n'; done
  body+="trailer"$'\n'"<< /Size 5 /Root 1 0 R >>"$'\n'"startxref"$'\n'"$xref"$'\n'"%%EOF"$'\n'
  printf '%s' "$body"
} >"$pdf"
/usr/bin/pdfinfo -box "$pdf" | grep -q "CropBox: *50.00 *25.00 *150.00 *75.00" || fail "the PDF was not written right"

open_pdf() {
  write_settings 0 0 "open pdf show dialog" 0 "open pdf resolution" 72 "open pdf depth" 2 "open pdf use crop box" "$1"
  start_with_menu_layout "$pdf"
  find_window
  wait_for_menu_bar
}

start_screen
open_pdf 0
expect "$page_magenta" ge 4900 "Media box: the crop box's area"
expect "$page_cyan" ge 14800 "Media box: the rest of the page"
kill -TERM "$app_pid" 2>/dev/null || true
wait "$app_pid" 2>/dev/null || true
app_pid=""

open_pdf 1
expect "$page_magenta" ge 4900 "Crop box: the crop box's area"
expect "$page_cyan" lt 50 "Crop box: nothing outside it"
kill -TERM "$app_pid" 2>/dev/null || true
wait "$app_pid" 2>/dev/null || true
app_pid=""

browse_pdf() {
  write_settings 0 - "browser thumb width" 128 "browser thumb height" 128 "browser thumb x count" 4 \
    "browser thumb y count" 3 "browser show footer" 1 "browser show tools" 1 "browser width 1" 180 \
    "browser width 3" 0 "browser show drop area" 0 "browser add preview kind" 2 "browser thumb enlarge" 0 \
    "open pdf show dialog" 0 "open pdf resolution" 300 "open pdf depth" 2 "open pdf use crop box" "$1"
  # No thumbnail of the other choice's run is kept.
  rm -rf "$XDG_CACHE_HOME/thumbnails" "$HOME/pictures/._boxes.pdf"
  "$program" --display "$HOME/pictures" </dev/null >"$tmp/program.log" 2>&1 &
  app_pid=$!
  find_window
}
browse_pdf 0
expect "$page_cyan" ge 6000 "Media box: the thumbnail's page around the crop box"
settle
expect "$page_magenta" lt 2200 "Media box: the thumbnail's crop box, a quarter of it"
kill -TERM "$app_pid" 2>/dev/null || true
wait "$app_pid" 2>/dev/null || true
app_pid=""
browse_pdf 1
expect "$page_magenta" ge 8000 "Crop box: the thumbnail is the crop box"
settle
expect "$page_cyan" lt 50 "Crop box: no thumbnail pixel outside it"
echo "$name: each box choice shows its box, opened and as a thumbnail"
