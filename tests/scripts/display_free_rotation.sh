#!/usr/bin/env bash
# Free rotation and its undo in a real window: a camera JPEG kept as stored
# (EXIF orientation 6) is turned through Image > Rotate > Free Rotation… by
# 30, 45, -45 and 90 degrees; each turned picture is saved with Save As,
# undone (Control-Z) and redone (Control-Y), and saved again each time.
# ImageMagick judges the pictures (the turned one against its own -rotate,
# the undone one against the picture as opened, the redone one against the
# turned one) and exiftool the orientation written: a straightening by less
# than 45 degrees keeps the camera's 6, a larger turn gives 1, and the undo
# gives the 6 back.
#
#   tests/scripts/display_free_rotation.sh <program>
#
# Exits 77 (skipped) when Xvfb, xdotool, ImageMagick or exiftool is missing.
set -euo pipefail
program=$1
name=display-free-rotation
source "$(dirname "$0")/display_lib.sh"
exiftool=/usr/bin/exiftool
[ -x "$exiftool" ] || exit 77

pictures="$HOME/pictures"
mkdir -p "$pictures"
# Smooth turns by the own pixel loop, without the corner crop: the turned
# picture is the whole box around the turned corners, as ImageMagick's is.
write_settings 0 - "undo mode" 1 "open rotate upon exif" 0 "save jpeg ask before save" 0 "edit rotation smooth" 1 \
  "crop autocrop white margins" 0 "edit rotate keep proportions" 0
"$convert" -size 160x120 gradient:"rgb(30,60,200)-rgb(230,200,40)" -fill "rgb(250,20,20)" \
  -draw "rectangle 10,10 49,39" -type TrueColor -quality 95 "$pictures/pic.jpg"
"$exiftool" -q -overwrite_original "-Orientation#=6" "$pictures/pic.jpg"

# Pixels in which two files' pictures differ (ImageMagick), and their mean
# difference (0 to 1).
differ() {
  /usr/bin/compare -metric AE "$1" "$2" null: 2>&1 | awk '{ print int($1) }' || true
}
mean_error() {
  /usr/bin/compare -metric MAE "$1" "$2" null: 2>&1 | sed -n 's/.*(\(.*\)).*/\1/p' || true
}
size_of() { "$convert" "$1" -format "%w %h" info:; }
orientation() { "$exiftool" -s3 -n -IFD0:Orientation "$1"; }
save_as() {
  rm -f "$pictures/$1"
  shot
  menu_choose File "Save As…"
  expect_change "File > Save As shows the save dialog"
  # The menu closed and the dialog drawn before the name is typed.
  nap 0.5
  settle
  xdotool key ctrl+a
  nap 0.3
  xdotool type --delay 40 "$1"
  xdotool key Return
  wait_until test -s "$pictures/$1" || { shot; fail "Save As wrote no $1"; }
  wait_for_whole "$pictures/$1" || fail "$1 does not read whole"
  settle
}
press() {
  shot
  xdotool key "$1"
  expect_change "$2"
}

start_screen
start_with_menu_layout --display "$pictures/pic.jpg"
find_window
wait_for_menu_bar
nap 1

save_as opened.jpg
[ "$(size_of "$pictures/opened.jpg")" = "160 120" ] || fail "opened as $(size_of "$pictures/opened.jpg")"
[ "$(orientation "$pictures/opened.jpg")" = 6 ] || fail "the picture kept as stored lost its orientation 6"

for angle in 30 45 -45 90; do
  want=1
  [ "$angle" = 30 ] && want=6
  shot
  menu_choose Image Rotate "Free Rotation…"
  expect_change "Free Rotation… shows its dialog"
  nap 0.5
  settle
  # The angle field's text is selected: typing replaces it.
  xdotool type --delay 60 -- "$angle"
  nap 0.3
  shot
  xdotool key Return
  expect_change "turned by $angle degrees"
  settle
  save_as "turned$angle.jpg"
  f="$pictures/turned$angle.jpg"
  # ImageMagick turns clockwise, the dialog's angle is to the left.
  "$convert" "$pictures/opened.jpg" -background white -rotate "$((-angle))" +repage "$tmp/im$angle.png"
  read -r w h <<<"$(size_of "$f")"
  read -r iw ih <<<"$(size_of "$tmp/im$angle.png")"
  echo "$name: turned by $angle: $w x $h (ImageMagick $iw x $ih), orientation $(orientation "$f")"
  [ $((w - iw)) -ge -2 ] && [ $((w - iw)) -le 2 ] && [ $((h - ih)) -ge -2 ] && [ $((h - ih)) -le 2 ] ||
    fail "turned by $angle the picture is $w x $h, ImageMagick's $iw x $ih"
  [ "$(orientation "$f")" = "$want" ] || fail "turned by $angle the orientation is $(orientation "$f"), not $want"
  # The middle 80 x 80, inside the turned picture at every angle here (the
  # boxes differ by a pixel or two in size, so the middles are compared).
  "$convert" "$f" -gravity center -crop 80x80+0+0 +repage "$tmp/a.png"
  "$convert" "$tmp/im$angle.png" -gravity center -crop 80x80+0+0 +repage "$tmp/b.png"
  e=$(mean_error "$tmp/a.png" "$tmp/b.png")
  echo "$name: turned by $angle: mean difference to ImageMagick's middle $e"
  awk -v e="$e" 'BEGIN { exit !(e != "" && e < 0.03) }' || fail "turned by $angle the picture differs from ImageMagick's by $e"

  press ctrl+z "undo of the turn by $angle"
  settle
  save_as "undone$angle.jpg"
  g="$pictures/undone$angle.jpg"
  [ "$(size_of "$g")" = "160 120" ] || fail "the undo of $angle gives $(size_of "$g")"
  n=$(differ "$pictures/opened.jpg" "$g")
  [ "$n" = 0 ] || fail "after the undo of $angle $n pixels differ from the opened picture"
  [ "$(orientation "$g")" = 6 ] || fail "the undo of $angle gives orientation $(orientation "$g"), not 6"

  press ctrl+y "redo of the turn by $angle"
  settle
  save_as "redone$angle.jpg"
  r="$pictures/redone$angle.jpg"
  n=$(differ "$f" "$r")
  [ "$n" = 0 ] || fail "after the redo of $angle $n pixels differ from the turned picture"
  [ "$(orientation "$r")" = "$want" ] || fail "the redo of $angle gives orientation $(orientation "$r"), not $want"
  # Back to the picture as opened for the next angle.
  press ctrl+z "second undo of the turn by $angle"
  settle
  echo "$name: $angle degrees: turned, undone and redone"
done
grep -q "not available" "$tmp/program.log" && fail "a step said it is not available"
echo "$name: ok"
