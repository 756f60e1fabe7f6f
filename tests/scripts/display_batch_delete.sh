#!/usr/bin/env bash
# The batch window on a virtual X screen with "batch delete files" on and
# its warning off: the folder "Bilder" holds a whole PNG, the first two
# thirds of another and two sources of one target name (gelb.png and
# gelb.gif). Start converts them: the whole PNG's source is gone, the cut
# one's stays (its picture, as far as it goes, is written into Ziel/Bilder),
# the target of the two gelb sources is written from the first of them and
# the second is not converted over it; each message comes as an alert
# answered with OK. The screenshot is kept as $TMPDIR/display-batch-delete.png.
#
#   tests/scripts/display_batch_delete.sh <program>
#
# Exits 77 (skipped) when Xvfb, xdotool or ImageMagick is missing.
set -euo pipefail
program=$1
name=display-batch-delete
source "$(dirname "$0")/display_lib.sh"
step_wait=${step_wait:-30}

ring="rgb(51,102,204)"        # the focus ring of the focused list

mkdir -p "$HOME/Bilder" "$HOME/Ziel"
"$convert" -size 40x30 xc:red "$HOME/Bilder/rot.png"
"$convert" -size 200x150 plasma:fractal -seed 5 "$HOME/Bilder/whole.png"
size=$(stat -c %s "$HOME/Bilder/whole.png")
head -c $((size * 2 / 3)) "$HOME/Bilder/whole.png" >"$HOME/Bilder/cut.png"
rm "$HOME/Bilder/whole.png"
cutsum=$(md5sum <"$HOME/Bilder/cut.png")
"$convert" -size 30x20 xc:yellow "$HOME/Bilder/gelb.gif"
"$convert" -size 20x10 xc:blue "$HOME/Bilder/gelb.png"
write_settings 0 0 "batch width" 520 "batch height" 404 "batch kind" 1 \
  "batch delete files" 1 "batch show warning before delete" 0 "batch overwrite" 1

start_screen
start_with_menu_layout
find_window
wait_for_menu_bar
menu_choose File "Batch Conversion…"
expect "$ring" ge 800 "the batch window shows the focus ring around its source list"
settle
xdotool key ctrl+shift+h
settle
xdotool key Down
settle
# The target list goes into "Ziel"; back in the source list "Bilder" is
# chosen, and Start (above the source list's right end) converts it.
xdotool key Tab
settle
xdotool type --delay 80 Zi
xdotool key Return
settle
xdotool key Tab
settle
read -r rx ry rw rh <<<"$(box_of_colour "$ring" 0)"
[ -n "$rx" ] || fail "no focus ring around the source list"
xdotool mousemove $((rx + rw + 225)) $((ry - 45)) click 1
# Each message of the run comes as an alert, a white box right of the
# batch window; OK (Return) goes on with the next file. The alerts are kept
# as $TMPDIR/display-batch-delete-alert-<n>.png.
# The run has ended when rot.png, the last source, is gone and the
# settled screen shows no alert; the alerts are answered as they come.
alert_shown() { [ "$(count_in "rgb(255,255,255)" 0 700 330 280 120)" -gt 20000 ]; }
end=$((SECONDS + 3 * step_wait))  # four files and their alerts on a busy machine
found=""
answered=0
while [ "$SECONDS" -lt "$end" ]; do
  found=$(cd "$HOME/Ziel" 2>/dev/null && find . -type f ! -name '._*' | sort | tr '\n' ' ')
  shot
  if alert_shown; then
    answered=$((answered + 1))
    "$convert" "$tmp/shot.ppm" "${TMPDIR:-/tmp}/$name-alert-$answered.png"
    xdotool key Return
    settle
    continue
  fi
  if [ "$(wc -w <<<"$found")" -ge 3 ] && [ "$answered" -ge 3 ] && [ ! -e "$HOME/Bilder/rot.png" ]; then
    settle
    alert_shown || break
    continue
  fi
  nap 0.3
done
shot
"$convert" "$tmp/shot.ppm" "${TMPDIR:-/tmp}/$name.png"
echo "$name: converted into Ziel: $found; screenshot in ${TMPDIR:-/tmp}/$name.png"
[ "$(wc -w <<<"$found")" -eq 3 ] || fail "not the three targets rot, cut and gelb (found: $found)"
[ ! -e "$HOME/Bilder/rot.png" ] || fail "the whole source rot.png was not deleted"
[ -e "$HOME/Bilder/cut.png" ] || fail "the cut source cut.png was deleted"
[ "$(md5sum <"$HOME/Bilder/cut.png")" = "$cutsum" ] || fail "the cut source cut.png was changed"
# gelb.gif comes first in the list: its picture (30 x 20 yellow) is the
# target, and neither gelb source is deleted, gelb.png as not converted.
file=$(cd "$HOME/Ziel" && find . -type f -name 'gelb.*' ! -name '._*' | head -n 1)
got=$("$convert" "$HOME/Ziel/$file" -format '%wx%h' info: 2>/dev/null | head -n 1)
[ "$got" = "30x20" ] || fail "$file is $got, not the first gelb source's 30x20"
[ -e "$HOME/Bilder/gelb.png" ] || fail "gelb.png, not converted, was deleted"
echo "$name: $answered alerts answered"
echo "$name: rot.png deleted, cut.png kept, $file from gelb.gif, gelb.png kept"
