#!/usr/bin/env bash
# The About box on a virtual X screen: chosen from the application menu it
# shows its two pictures and the version text; a click on the web-page link
# hands the address to the desktop's opener (a stub xdg-open that records its
# arguments) as one argument, and OK closes the box. Started again with no
# opener on its PATH, the link does nothing (no opener runs, no alert shows)
# and the box stays until OK.
#
#   tests/scripts/display_about.sh <program>
#
# Exits 77 (skipped) when Xvfb, xdotool or ImageMagick is missing.
set -euo pipefail
program=$1
name=display-about
source "$(dirname "$0")/display_lib.sh"

banner="rgb(23,140,201)"   # the first picture's background
circle="rgb(240,120,20)"   # the second picture's disc
version=$(sed -n 's/.*C_versionstr\[\] = "\(.*\)";.*/\1/p' "$(dirname "$0")/../../src/records/Globals.h")
[ -n "$version" ] || fail "no version text in the sources"

stub="$tmp/stub"
mkdir -p "$stub"
cat >"$stub/xdg-open" <<STUB
#!/bin/sh
printf '%s\n' "\$#" "\$@" >"$tmp/opened.tmp" && mv "$tmp/opened.tmp" "$tmp/opened"
STUB
chmod +x "$stub/xdg-open"

write_settings 0 0
start_screen

# Opens the About box and finds the first picture: its top-left corner
# (PX PY) is the dialog item's corner; the dialog's content starts 10 pixels
# up and left of it (resources/DITL/128-About.ditl).
open_about() {
  find_window
  wait_for_menu_bar
  menu_choose Pixvane "About Pixvane…"
  expect "$banner" ge 15000 "the About box shows its first picture"
  expect "$circle" ge 2000 "the About box shows its second picture"
  read -r PX PY <<<"$("$convert" "$tmp/shot.ppm" -fill black +opaque "$banner" -fill white -opaque "$banner" \
    -trim -format '%X %Y' info: | tr -d '+')"
  DX=$((PX - 10)) DY=$((PY - 10))
  echo "$name: the About box's content at $DX,$DY"
  # The version text ends 50 pixels right of item 8 (10 10 95 290), on its
  # bottom line: dark pixels there, below the picture.
  local dark
  dark=$("$convert" "$tmp/shot.ppm" -crop "140x16+$((DX + 200))+$((DY + 82))" +repage -colorspace gray \
    -threshold 50% -negate -format '%[fx:round(mean*w*h)]' info:)
  [ "$dark" -ge 10 ] || fail "no version text beside the picture ($dark dark pixels)"
  echo "$name: the version text $version shows ($dark dark pixels)"
}

# ---- With an opener: the link reaches it as one argument.
PATH="$stub:$PATH" PIXVANE_MENU_LAYOUT="$layout" "$program" --display </dev/null >"$tmp/program.log" 2>&1 &
app_pid=$!
open_about
xdotool mousemove $((DX + 200)) $((DY + 256)) click 1
for _ in $(seq 1 $((step_wait * 10))); do [ -s "$tmp/opened" ] && break; sleep 0.1; done
[ -s "$tmp/opened" ] || fail "the web-page link reached no opener"
[ "$(cat "$tmp/opened")" = "$(printf '1\nhttps://www.pixvane.org/')" ] ||
  fail "the opener got: $(tr '\n' '|' <"$tmp/opened")"
echo "$name: the link reached xdg-open as one argument"
xdotool mousemove $((DX + 370)) $((DY + 304)) click 1
expect "$banner" eq 0 "OK closed the About box"
kill -TERM "$app_pid" 2>/dev/null || true
wait "$app_pid" 2>/dev/null || true
app_pid=""

# ---- Without an opener: the link does nothing, the box stays.
rm -f "$tmp/opened"
: >"$layout"
empty="$tmp/empty"
mkdir -p "$empty"
PATH="$empty" PIXVANE_MENU_LAYOUT="$layout" "$program" --display </dev/null >"$tmp/program.log" 2>&1 &
app_pid=$!
open_about
shot
cp "$tmp/shot.ppm" "$tmp/before.ppm"
xdotool mousemove $((DX + 200)) $((DY + 256)) click 1
sleep 1
shot
[ -e "$tmp/opened" ] && fail "a link opened without an opener"
cmp -s "$tmp/before.ppm" "$tmp/shot.ppm" || {
  changed=$("$convert" "$tmp/before.ppm" "$tmp/shot.ppm" -compose difference -composite -threshold 0 \
    -format '%[fx:round(mean*w*h)]' info:)
  [ "$changed" -lt 50 ] || fail "the screen changed after the link's click ($changed pixels)"
}
expect "$banner" ge 15000 "the About box stays open"
grep -qi "alert\|not available" "$tmp/program.log" && fail "the link's click said something"
xdotool mousemove $((DX + 370)) $((DY + 304)) click 1
expect "$banner" eq 0 "OK closed the About box"
echo "$name: ok"
