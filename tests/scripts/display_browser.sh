#!/usr/bin/env bash
# A folder of 30 small JPEG, PNG and TIFF files, each of one colour, opened
# as a browser window on a virtual X screen (`pixvane --display <folder>`):
# every file's thumbnail shows in its cell, and the mean colour of that cell's
# picture on the screen matches ImageMagick's mean colour of the file. Then a
# folder of 200 large pictures: a key press is answered (its selection frame
# shows) while the background tasks are still making the thumbnails in view.
#
#   tests/scripts/display_browser.sh <program>
#
# Exits 77 (skipped) when Xvfb, xdotool or ImageMagick is missing.
set -euo pipefail
program=$1
name=display-browser
source "$(dirname "$0")/display_lib.sh"

folder="$HOME/pictures/colours"
mkdir -p "$folder"
# 30 colours on a coarse grid of levels, none of them grey or near the
# window's own light colours.
colours=()
for r in 30 90 150 210; do
  for g in 40 100 160 220; do
    for b in 60 200; do
      [ "${#colours[@]}" -ge 30 ] && break
      if [ "$r" -ge 150 ] && [ "$g" -ge 160 ] && [ "$b" -eq 200 ]; then continue; fi
      colours+=("rgb($r,$g,$b)")
    done
  done
done
while [ "${#colours[@]}" -lt 30 ]; do colours+=("rgb(250,$((20 + 30 * ${#colours[@]} % 200)),120)"); done
# The 30 files written by one start of ImageMagick (each image written and
# dropped in turn: the same files as one start per file).
files=()
make=()
for ((i = 0; i < 30; i++)); do
  case $((i % 3)) in
    0) ext=jpg ;;
    1) ext=png ;;
    *) ext=tif ;;
  esac
  printf -v file '%s/c%02d.%s' "$folder" "$i" "$ext"
  make+=(-size 48x36 "xc:${colours[$i]}" -type TrueColor -quality 98)
  # The last one is the command's output.
  [ "$i" -lt 29 ] && make+=(-write "$file" +delete) || make+=("$file")
  files+=("$file")
done
"$convert" "${make[@]}"

# Thumbnails of 64 pixels, six across and five down: all 30 cells in view.
write_settings 0 - "browser thumb width" 64 "browser thumb height" 64 "browser thumb x count" 6 \
  "browser thumb y count" 5 "browser show footer" 1 "browser show tools" 1 "browser width 1" 180 \
  "browser width 3" 0 "browser show drop area" 0 "browser add preview kind" 2 "browser thumb enlarge" 0

start_screen
PIXVANE_MENU_LAYOUT="$tmp/layout" "$program" --display "$folder" </dev/null >"$tmp/program.log" 2>&1 &
app_pid=$!
find_window

# ImageMagick's mean colour of each file, one line a file from one start.
mapfile -t means < <("$convert" "${files[@]}" \
  -format '%[fx:int(255*mean.r+0.5)],%[fx:int(255*mean.g+0.5)],%[fx:int(255*mean.b+0.5)]\n' info:)
[ "${#means[@]}" -eq 30 ] || fail "ImageMagick gave ${#means[@]} mean colours for the 30 files"
# The last file's thumbnail shows once all before it were made (30 files
# read on a loaded machine: as long as the first of the large ones below).
step_wait=60 expect "rgb(${means[29]})" ge 1500 "the last thumbnail"
settle

bad=0
for ((i = 0; i < 30; i++)); do
  file=${files[$i]}
  want=${means[$i]}
  # The picture's box on the screen: the pixels near the file's colour.
  box_of_colour_v "rgb($want)" 4%
  box=$reply
  bx=0 by=0 bw=0 bh=0
  [ "$box" = none ] || read -r bx by bw bh <<<"$box"
  if [ "$bw" -lt 40 ] || [ "$bw" -gt 56 ] || [ "$bh" -lt 28 ] || [ "$bh" -gt 44 ]; then
    echo "$name: $(basename "$file"): no picture of its colour ($want) in a cell (box $box)" >&2
    bad=1
    continue
  fi
  # The middle of that box, away from its edges.
  mean_in_v $((bx + 4)) $((by + 4)) $((bw - 8)) $((bh - 8))
  got=$reply
  IFS=, read -r wr wg wb <<<"$want"
  IFS=, read -r gr gg gb <<<"$got"
  for d in $((wr - gr)) $((wg - gg)) $((wb - gb)); do
    if [ "${d#-}" -gt 3 ]; then
      echo "$name: $(basename "$file"): cell mean $got, file mean $want" >&2
      bad=1
      break
    fi
  done
done
[ "$bad" -eq 0 ] || fail "some cells do not show their file"
echo "$name: all 30 cells show their file's colour"

# ---- Keys while the thumbnails are made: 200 pictures of 4800 x 3600 (the
# first of its own colour, the others links to one file of another), small
# thumbnails of 50 pixels, 12 x 8 cells in view. As soon as the first
# thumbnail shows, Right selects the first entry; its frame must show while
# cells in view still wait for their thumbnails (so the last one, beyond
# them in every task's queue, is not drawn yet either).
kill -TERM "$app_pid" 2>/dev/null || true
wait "$app_pid" 2>/dev/null || true
app_pid=""
large="$HOME/pictures/large"
mkdir -p "$large"
first="rgb(230,60,40)" others="rgb(40,120,230)"
"$convert" -size 4800x3600 "xc:$first" "PNG24:$large/a000.png"
"$convert" -size 4800x3600 "xc:$others" "PNG24:$large/b000.png"
# The 199 links made by one process (perl, which exiftool below needs too)
# instead of one ln each.
perl -e 'for (1 .. 199) { link $ARGV[0], sprintf("%s/b%03d.png", $ARGV[1], $_) or die "link: $!\n" }' \
  "$large/b000.png" "$large" || fail "the links to b000.png could not be made"
write_settings 0 - "browser thumb width" 50 "browser thumb height" 50 "browser thumb x count" 12 \
  "browser thumb y count" 8 "browser show footer" 1 "browser show tools" 1 "browser width 1" 180 \
  "browser width 3" 0 "browser show drop area" 0 "browser add preview kind" 2 "browser thumb enlarge" 0
"$program" --display "$large" </dev/null >"$tmp/program.log" 2>&1 &
app_pid=$!
find_window
wait_for_menu_bar
# The first of 200 large pictures: as long as a sanitizer build on a busy
# machine may take to decode it.
step_wait=60 expect "$first" ge 1000 "the first thumbnail"
xdotool key Right
read -r bx by bw bh <<<"$(box_of_colour "$first" 0)"
# The frame's left edge: the two columns left of the picture, which fills
# its preview square's width.
bl=$((bx - 2)) bt=$by br=$bx bb=$((by + bh))
expect_ink ge $((bh * 3 / 2)) "the selection frame after Right"
cells=$(($(count "$others" 0) / (bw * bh)))
echo "$name: $cells of the 95 other thumbnails in view were drawn when the frame showed"
[ "$cells" -lt 95 ] || fail "the key was answered only after the thumbnails in view were made"
# Ten more, or all 95 where fewer than ten were still waiting.
more=$((cells + 10 < 95 ? cells + 10 : 95))
expect "$others" ge $((more * bw * bh)) "more thumbnails after the key"
echo "$name: a key press is answered while the thumbnails are made"

# ---- The big preview: a folder of one picture of 160 x 120 with the preview
# pane on (300 pixels at the right). Right selects it; the pane then shows
# it at its own size (no enlarging), right of the thumbnail grid.
kill -TERM "$app_pid" 2>/dev/null || true
wait "$app_pid" 2>/dev/null || true
app_pid=""
pane="$HOME/pictures/pane"
mkdir -p "$pane"
big="rgb(240,20,200)"
"$convert" -size 160x120 "xc:$big" -type TrueColor "PNG24:$pane/p.png"
write_settings 0 - "browser thumb width" 64 "browser thumb height" 64 "browser thumb x count" 4 \
  "browser thumb y count" 3 "browser show footer" 1 "browser show tools" 1 "browser width 1" 180 \
  "browser width 3" 300 "browser show drop area" 0 "browser add preview kind" 2 "browser thumb enlarge" 0 \
  "browser maximum previews" 4 "browser show histogramm" 0 "browser show 100 percent preview" 0 \
  "browser show preview text" 0
"$program" --display "$pane" </dev/null >"$tmp/program.log" 2>&1 &
app_pid=$!
find_window
wait_for_menu_bar
# The thumbnail alone: at most 64 x 48 pixels.
expect "$big" ge 1000 "the thumbnail"
expect "$big" lt 4000 "the thumbnail before the selection"
xdotool key Right
expect "$big" ge $((160 * 120 * 9 / 10)) "the picture in the big preview"
# The colour's box spans the thumbnail in the grid and the picture right of
# it, which fills the box's right 160 columns.
read -r bx by bw bh <<<"$(box_of_colour "$big" 0)"
[ "$bw" -ge $((160 + 64)) ] || fail "no picture right of the thumbnail (box $bx $by $bw $bh)"
right=$(count_in "$big" 0 $((bx + bw - 160)) "$by" 160 "$bh")
[ "$right" -ge $((160 * 120 * 9 / 10)) ] || fail "the pane shows $right pixels of the picture (box $bx $by $bw $bh)"
echo "$name: the selected picture shows in the big preview pane"

# ---- The IPTC panel: opened with the window when "browser show iptc window"
# is on, its 22 framed boxes show; the pointer over the one file's cell fills
# its by-line box with that file's by-line.
kill -TERM "$app_pid" 2>/dev/null || true
wait "$app_pid" 2>/dev/null || true
app_pid=""
iptc="$HOME/pictures/iptc"
mkdir -p "$iptc"
red="rgb(200,30,30)"
"$convert" -size 48x36 "xc:$red" -type TrueColor -quality 98 "$iptc/i.jpg"
exiftool -q -overwrite_original -IPTC:By-line=WWWWWWWWWWWW -- "$iptc/i.jpg" >/dev/null 2>&1 ||
  fail "exiftool could not prepare the file"
write_settings 0 - "browser thumb width" 64 "browser thumb height" 64 "browser thumb x count" 4 \
  "browser thumb y count" 3 "browser show footer" 1 "browser show tools" 1 "browser width 1" 180 \
  "browser width 3" 0 "browser show drop area" 0 "browser add preview kind" 2 "browser thumb enlarge" 0 \
  "browser show iptc window" 1
"$program" --display "$iptc" </dev/null >"$tmp/program.log" 2>&1 &
app_pid=$!
find_window
wait_for_menu_bar
frame="rgb(210,210,210)"
expect "$frame" ge 10000 "the panel's framed boxes"
expect "$red" ge 1000 "the file's thumbnail"
# The right half of the screen holds only the panel: pointing at the file
# adds the ink of its by-line there.
bl=800 bt=0 br=1600 bb=1000
shot
before=$(ink "$bl" "$bt" "$br" "$bb")
read -r cx cy cw ch <<<"$(box_of_colour "$red" 0)"
[ "$cx" -lt 800 ] || fail "the file's cell lies under the panel"
xdotool mousemove $((cx + cw / 2)) $((cy + ch / 2))
expect_ink ge $((before + 40)) "the file's by-line in the panel"
echo "$name: the IPTC panel follows the file under the pointer"
