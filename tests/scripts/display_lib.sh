# Shared steps of the display scripts: a virtual X screen, the program in a
# private home, screenshots judged by ImageMagick, and what a person does
# with a large image (scrolling and zooming). Sourced, not run; the script
# sets `name` (its prefix in messages) before sourcing.
#
# Exits 77 (skipped) when Xvfb, xdotool or ImageMagick is missing.

convert=/usr/bin/convert
identify=/usr/bin/identify
for tool in Xvfb xwd xwininfo xdotool; do command -v "$tool" >/dev/null || exit 77; done
[ -x "$convert" ] && [ -x "$identify" ] || exit 77

tmp=$(mktemp -d "${TMPDIR:-/tmp}/$name.XXXXXX")
xvfb_pid=""
app_pid=""
grab_pid=""
cleanup() {
  exec 6>&- 2>/dev/null || true
  if [ -n "$grab_pid" ]; then exec 7>&- 8<&-; kill -TERM "$grab_pid" 2>/dev/null || true; wait "$grab_pid" 2>/dev/null || true; fi
  # (CONT: a script may have held the program to have it read its events late.)
  if [ -n "$app_pid" ]; then kill -TERM "$app_pid" 2>/dev/null || true; kill -CONT "$app_pid" 2>/dev/null || true; wait "$app_pid" 2>/dev/null || true; fi
  if [ -n "$xvfb_pid" ]; then kill -TERM "$xvfb_pid" 2>/dev/null || true; wait "$xvfb_pid" 2>/dev/null || true; fi
  rm -rf "$tmp"
}
trap cleanup EXIT
export HOME="$tmp/home" XDG_CONFIG_HOME="$tmp/home/.config" XDG_DATA_HOME="$tmp/home/.local/share" \
  XDG_CACHE_HOME="$tmp/home/.cache" XDG_RUNTIME_DIR="$tmp/run"
mkdir -p "$HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"

# The waiting loops' pauses: a read that times out on a pipe nobody writes
# to, in the shell itself. Each process started (sleep, seq, a command
# substitution's subshell) costs tens of milliseconds of processor time on
# a loaded virtual machine, and the loops below turn many times a step.
mkfifo "$tmp/nap"
exec 6<>"$tmp/nap"
nap() { read -r -t "$1" -u 6 _ || true; }

# Colour distance (ImageMagick's -fuzz) within which a screen pixel counts as
# a colour; 0 for images stored without loss.
fuzz=${fuzz:-0}

# Colours that nothing else on the screen uses.
red="rgb(220,20,30)"       # 100 x 100 at the image's top-left corner
yellow="rgb(240,220,20)"   # 100 x 100 at its top-right corner
cyan="rgb(20,210,220)"     # 100 x 100 at its bottom-left corner
green="rgb(12,200,34)"     # 100 x 100 at its bottom-right corner
magenta="rgb(200,30,190)"  # 40 x 40 about the middle of the first view
backdrop="rgb(40,40,160)"

# The 3000 x 2000 test image with its coloured corners, in the format the
# file name's extension says (extra arguments go to ImageMagick's output).
make_corner_image() {
  local file=$1
  shift
  "$convert" -size 3000x2000 "xc:$backdrop" \
    -fill "$red" -draw "rectangle 0,0 99,99" \
    -fill "$yellow" -draw "rectangle 2900,0 2999,99" \
    -fill "$cyan" -draw "rectangle 0,1900 99,1999" \
    -fill "$green" -draw "rectangle 2900,1900 2999,1999" \
    -fill "$magenta" -draw "rectangle 680,380 719,419" \
    -type TrueColor "$@" "$file"
}

# Settings of a user who has seen the first-steps dialog before (or, with
# the argument 1, of a new user, who gets it at the first idle moment). The
# tool box is off unless the second argument is 1: the scrolling steps click
# the scroll bars where it floats beside a window at the screen's edge.
# With "-" as the second argument the tool box keeps the program's default.
# Further arguments are pairs of a setting's key and its value (an integer,
# or else a string).
write_settings() {
  local first=${1:-0} toolbox=${2:-0} more=""
  shift $(($# < 2 ? $# : 2))
  while [ $# -ge 2 ]; do
    if [[ "$2" =~ ^-?[0-9]+$ ]]; then
      more+=$(printf '\n\t<key>%s</key>\n\t<integer>%s</integer>' "$1" "$2")
    else
      more+=$(printf '\n\t<key>%s</key>\n\t<string>%s</string>' "$1" "$2")
    fi
    shift 2
  done
  local toolbox_entry=""
  [ "$toolbox" = "-" ] ||
    toolbox_entry=$(printf '\n\t<key>show toolbox window</key>\n\t<integer>%s</integer>' "$toolbox")
  # The information palette stays closed unless asked for: opened below a
  # window at the screen's bottom it would lie over the scroll bars.
  [[ "$more" == *"<key>show information window</key>"* ]] ||
    toolbox_entry+=$(printf '\n\t<key>show information window</key>\n\t<integer>0</integer>')
  mkdir -p "$XDG_CONFIG_HOME/pixvane"
  cat >"$XDG_CONFIG_HOME/pixvane/com.orbweaver.pixvane.plist" <<PLIST
<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0">
<dict>
	<key>display show first steps</key>
	<integer>$first</integer>
	<key>universal prefs valid</key>
	<integer>1</integer>
	<key>install asked</key>
	<integer>1</integer>$toolbox_entry$more
</dict>
</plist>
PLIST
}

fail() {
  echo "$name: $*" >&2
  "$convert" "$tmp/shot.ppm" "${TMPDIR:-/tmp}/$name-failed.png" 2>/dev/null || true
  [ -f "$tmp/program.log" ] && tail -n 20 "$tmp/program.log" >&2
  exit 1
}

# The screen as a PPM in $tmp/shot.ppm: screen_grab (tests/helpers, built
# beside the program) serves the test from the moment its screen starts
# (start_grabber): one process that keeps its connection and buffers and
# reads the screen through shared memory, asked through two pipes (fds 7
# and 8), about 30 ms a shot; started for each shot it took about half a
# second on a loaded machine, xwd and ImageMagick longer. The tests take one
# every few tenths of a second while they wait.
grabber="$(dirname "$program")/screen_grab"
start_grabber() {
  [ -x "$grabber" ] || return 0
  mkfifo "$tmp/grab.in" "$tmp/grab.out"
  "$grabber" serve <"$tmp/grab.in" >"$tmp/grab.out" 2>>"$tmp/grab.log" &
  grab_pid=$!
  exec 7>"$tmp/grab.in" 8<"$tmp/grab.out"
}
# Asks the serving grabber (one request line, its fields joined by tabs;
# one answer line, in `reply`). The functions below that set `reply` (named
# *_v) ask without a subshell; the ones of the same name without _v print it.
ask() {
  local IFS=$'\t'
  reply=""
  kill -0 "$grab_pid" 2>/dev/null || fail "the screen grabber ended: $(tail -n 3 "$tmp/grab.log" 2>/dev/null)"
  printf '%s\n' "$*" >&7
  IFS= read -r reply <&8 || fail "the screen grabber gave no answer: $(tail -n 3 "$tmp/grab.log" 2>/dev/null)"
}
ask_grabber() {
  ask "$1"
  echo "$reply"
}
grab() {
  if [ -n "$grab_pid" ]; then
    ask grab "$1"
    [ "$reply" = ok ] || { echo "$name: screen_grab: $reply" >&2; return 2; }
  elif [ -x "$grabber" ]; then
    "$grabber" "$1"
  else
    xwd -root -silent | "$convert" xwd:- "ppm:$1"
  fi
}
shot() { grab "$tmp/shot.ppm"; }

# The number of screen pixels of a colour (within the colour distance of
# the second argument when given).
count_v() {
  if [ -n "$grab_pid" ] && [[ "$1" == rgb\(* ]]; then
    ask count "$tmp/shot.ppm" "$1" "${2:-$fuzz}"
    [[ "$reply" =~ ^[0-9]+$ ]] || { echo "$name: screen_grab: $reply" >&2; return 2; }
  elif [ -x "$grabber" ] && [[ "$1" == rgb\(* ]]; then
    reply=$("$grabber" count "$tmp/shot.ppm" "$1" "${2:-$fuzz}")
  else
    reply=$("$convert" "$tmp/shot.ppm" -fuzz "${2:-$fuzz}" -fill black +opaque "$1" -fill white -opaque "$1" \
      -format "%[fx:int(mean*w*h+0.5)]" info:)
  fi
}
count() {
  count_v "$@" || return
  echo "$reply"
}

# The bounding box "x y w h" of a colour's pixels in the last screenshot
# (within the colour distance of the second argument when given), "none"
# when it has none.
box_of_colour_v() {
  local f=${2:-$fuzz}
  if [ -n "$grab_pid" ] && [[ "$1" == rgb\(* ]]; then
    ask box "$tmp/shot.ppm" "$1" "$f"
    return
  fi
  local mask=("$convert" "$tmp/shot.ppm" -fuzz "$f" -fill black +opaque "$1" -fill white -opaque "$1")
  if [ "$("${mask[@]}" -format '%[fx:mean]' info:)" = "0" ]; then reply=none; return; fi
  reply=$("${mask[@]}" -trim -format '%X %Y %w %h' info: | tr -d '+')
}
box_of_colour() {
  box_of_colour_v "$@" || return
  echo "$reply"
}
# The same box as left top right bottom (right and bottom exclusive), or
# "none".
box_of_v() {
  local x y w h
  box_of_colour_v "$1" "${2:-0}" || return
  read -r x y w h <<<"$reply"
  if [ "$x" = none ]; then reply=none; return; fi
  reply="$x $y $((x + w)) $((y + h))"
}
box_of() {
  box_of_v "$@" || return
  echo "$reply"
}
# The number of pixels of a colour (within the distance $2) inside the
# rectangle x y w h of the last screenshot.
count_in_v() {
  if [ -n "$grab_pid" ] && [[ "$1" == rgb\(* ]]; then
    ask count "$tmp/shot.ppm" "$1" "$2" "$3" "$4" "$5" "$6"
    return
  fi
  reply=$("$convert" "$tmp/shot.ppm" -crop "${5}x${6}+$3+$4" +repage -fuzz "$2" -fill black +opaque "$1" -fill white \
    -opaque "$1" -format '%[fx:int(mean*w*h+0.5)]' info:)
}
count_in() {
  count_in_v "$@" || return
  echo "$reply"
}
# The mean colour "r,g,b" (0..255) of the rectangle x y w h of the last
# screenshot.
mean_in_v() {
  if [ -n "$grab_pid" ]; then
    ask mean "$tmp/shot.ppm" "$1" "$2" "$3" "$4"
    return
  fi
  reply=$("$convert" "$tmp/shot.ppm" -crop "${3}x${4}+$1+$2" +repage \
    -format '%[fx:int(255*mean.r+0.5)],%[fx:int(255*mean.g+0.5)],%[fx:int(255*mean.b+0.5)]' info:)
}
mean_in() {
  mean_in_v "$@" || return
  echo "$reply"
}
# The number of pixels in which two screenshots differ (within the region
# "WxH+X+Y" of both when given), -1 when they cannot be compared.
differing_pixels_v() {
  if [ -n "$grab_pid" ]; then
    local w h x y
    if [ -n "${3:-}" ]; then
      IFS='x+' read -r w h x y <<<"$3"
      ask differ "$1" "$2" "$x" "$y" "$w" "$h"
    else
      ask differ "$1" "$2"
    fi
    return
  fi
  local crop=()
  [ -n "${3:-}" ] && crop=(-crop "$3" +repage)
  reply=$("$convert" "$1" "$2" "${crop[@]}" -metric AE -compare -format '%[distortion]' info: 2>/dev/null || echo -1)
}
differing_pixels() {
  differing_pixels_v "$@" || return
  echo "$reply"
}
# The number of distinct colours of the last screenshot.
colours_shown_v() {
  if [ -n "$grab_pid" ]; then
    ask colours "$tmp/shot.ppm"
    return
  fi
  reply=$("$convert" "$tmp/shot.ppm" -format '%k' info:)
}
colours_shown() {
  colours_shown_v "$@" || return
  echo "$reply"
}

# How long a step waits for the screen to show its change: a sanitizer build
# beside other tests on two cores draws a large image slowly.
step_wait=${step_wait:-20}

# Waits (up to step_wait seconds) until the colour shows `op` `n` pixels
# (op: eq, ge, lt; near: within 10 % of n).
expect() {
  local colour=$1 op=$2 n=$3 what=$4 ok=0
  wait_for_measure "$op" "$n" count "$colour" || ok=1
  echo "$name: $what: $measured pixels of $colour"
  [ "$ok" -eq 0 ] || fail "$what: expected $op $n"
}

# Takes screenshots (up to step_wait seconds) until the number the command
# after `op` `n` prints from the last one is `op` n (eq, ge, lt; near: within
# 10 % of n); the last number in `measured`. Fails (status 1) when time runs
# out first.
wait_for_measure() {
  local op=$1 n=$2 end=$((SECONDS + step_wait))
  shift 2
  measured=0
  while :; do
    shot
    # A measure that answers in `reply` (below) asks without a subshell.
    if declare -F "${1}_v" >/dev/null; then
      "${1}_v" "${@:2}" || return 2
      measured=$reply
    else
      measured=$("$@") || return 2
    fi
    case "$op" in
      eq) [ "$measured" -eq "$n" ] && return 0 ;;
      ge) [ "$measured" -ge "$n" ] && return 0 ;;
      lt) [ "$measured" -lt "$n" ] && return 0 ;;
      near) [ $((measured * 10)) -ge $((n * 9)) ] && [ $((measured * 10)) -le $((n * 11)) ] && return 0 ;;
    esac
    [ "$SECONDS" -ge "$end" ] && return 1
    nap 0.2
  done
}

# Waits (up to step_wait seconds) until the screen differs from the last
# screenshot.
expect_change() {
  local what=$1 end=$((SECONDS + step_wait))
  cp "$tmp/shot.ppm" "$tmp/before.ppm"
  while [ "$SECONDS" -lt "$end" ]; do
    shot
    if ! same_pictures "$tmp/before.ppm" "$tmp/shot.ppm"; then
      echo "$name: $what"
      return 0
    fi
    nap 0.2
  done
  fail "$what: the screen did not change"
}

# Waits (up to step_wait seconds) until the region WxH+X+Y of the screen
# equals (op eq) or differs from (op ne) the same region of a screenshot.
expect_region() {
  local op=$1 reference=$2 region=$3 what=$4 end=$((SECONDS + step_wait))
  while :; do
    shot
    differing_pixels_v "$reference" "$tmp/shot.ppm" "$region"
    case "$op" in
      eq) [ "$reply" = 0 ] && break ;;
      ne) [ "$reply" != 0 ] && [ "$reply" != -1 ] && break ;;
    esac
    [ "$SECONDS" -ge "$end" ] && fail "$what: $reply pixels of $region differ (expected $op)"
    nap 0.2
  done
  echo "$name: $what ($reply pixels of $region differ)"
}

# Waits (up to $4 seconds, step_wait unless given) until ImageMagick reads
# the file as `want` (what `-format` $2 prints of its first image): a file
# being written is read short, or not at all. The last reading in `got`.
wait_for_reading() {
  local file=$1 format=$2 want=$3 end=$((SECONDS + ${4:-$step_wait}))
  while :; do
    got=$("$convert" "$file" -format "$format" info: 2>/dev/null | head -n 1 || true)
    [ "$got" = "$want" ] && return 0
    [ "$SECONDS" -ge "$end" ] && return 1
    nap 0.3
  done
}

# Before the release of a drag: waits until the screen differs from
# $tmp/held.ppm (the screenshot taken before the last move of the held
# pointer) and then settles, so that a program reading its events late has
# tracked the drag to its end (as a person holds the button until the
# window or the outline has followed).
drag_followed() {
  cp "$tmp/held.ppm" "$tmp/shot.ppm"
  expect_change "$1"
  settle
}

# Runs the command until it succeeds, up to step_wait seconds (N seconds
# after "-t N"); fails (status 1) when time runs out first. The command
# takes its own screenshot when it needs one.
wait_until() {
  local end=$((SECONDS + step_wait))
  if [ "$1" = -t ]; then end=$((SECONDS + $2)); shift 2; fi
  until "$@"; do
    [ "$SECONDS" -ge "$end" ] && return 1
    nap 0.2
  done
}

# Waits (up to step_wait seconds) until ImageMagick reads the file without
# an error or a warning: a picture being written reads short.
wait_for_whole() {
  wait_until "$convert" -regard-warnings "$1" null: 2>/dev/null
}

# Whether two screenshots are the same picture: the serving grabber
# compares them (one of them the last shot, in its memory), else cmp.
same_pictures() {
  if [ -n "$grab_pid" ]; then
    differing_pixels_v "$1" "$2"
    [ "$reply" = 0 ]
  else
    cmp -s "$1" "$2"
  fi
}

# Waits until the screen shows no change for 0.2 s; the settled screen in
# shot.ppm.
settle() {
  local a="$tmp/settle-a.ppm" b="$tmp/settle-b.ppm" i
  grab "$a"
  for ((i = 0; i < 50; i++)); do
    nap 0.2
    grab "$b"
    if same_pictures "$a" "$b"; then
      mv "$b" "$tmp/shot.ppm"
      return 0
    fi
    # The newer shot is the one the next is compared with.
    local t=$a
    a=$b b=$t
  done
  fail "the screen does not settle"
}

# A 400 x 300 white true-colour image (text layers need 32 bits) with a
# magenta marker at its corner, written to the file $1 and opened by the
# command that follows. Waits until the marker shows; the marker's box gives
# the image's corner (ox oy) and its zoom (marker width mw / 20, see z), and
# with them the place a text box is clicked (cx cy) and the area its text
# takes, right of and below the click (bl bt br bb, for expect_ink).
open_marked_white_image() {
  local file=$1
  shift
  "$convert" -size 400x300 xc:white -fill "$magenta" -draw "rectangle 0,0 19,19" -fill "rgb(250,250,251)" \
    -draw "point 399,299" "PNG24:$file"
  "$@"
  find_window
  wait_for_menu_bar
  expect "$magenta" ge 400 "the image's marker"
  read -r ox oy mw _ <<<"$(box_of_colour "$magenta" 0)"
  cx=$((ox + $(z 60))) cy=$((oy + $(z 120)))
  bl=$((cx - 2)) bt=$((cy - $(z 40))) br=$((cx + $(z 200))) bb=$((cy + $(z 40)))
}
# A length in the image's pixels as screen pixels at the zoom of the marked
# white image.
z() { echo $(($1 * mw / 20)); }

# Dark pixels (the text's ink) of the last screenshot inside l t r b.
ink() {
  "$convert" "$tmp/shot.ppm" -crop "$(($3 - $1))x$(($4 - $2))+$1+$2" +repage -colorspace Gray \
    -threshold 40% -negate -format '%[fx:int(mean*w*h+0.5)]' info:
}
# Waits (up to step_wait seconds) until the ink in the box bl bt br bb (set
# by the script) is `op` n (ge, lt); the count in ink_seen.
expect_ink() {
  local op=$1 n=$2 what=$3 ok=0
  wait_for_measure "$op" "$n" ink "$bl" "$bt" "$br" "$bb" || ok=1
  echo "$name: $what: $measured dark pixels"
  ink_seen=$measured
  [ "$ok" -eq 0 ] || fail "$what: expected $op $n dark pixels, got $measured"
}

start_screen() {
  Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp 3>"$tmp/display" </dev/null >/dev/null 2>&1 &
  xvfb_pid=$!
  local i
  local number=""
  for ((i = 0; i < 100; i++)); do
    # The number's line, once written whole.
    read -r number 2>/dev/null <"$tmp/display" && break
    nap 0.1
  done
  number=${number//[!0-9]/}
  [ -n "$number" ] || fail "Xvfb did not start"
  export DISPLAY=":$number"
  unset WAYLAND_DISPLAY
  start_grabber
}

# Waits until the program has drawn its menu bar (the screen shows more than
# the desktop's colours) and gives its window the keyboard.
wait_for_menu_bar() {
  local end=$((SECONDS + 60))
  while [ "$SECONDS" -lt "$end" ]; do
    shot
    colours_shown_v
    [ "$reply" -gt 8 ] && break
    nap 0.2
  done
  local window
  window=$(xdotool search --name '^Pixvane$' 2>/dev/null | head -n 1 || true)
  [ -n "$window" ] && xdotool windowfocus --sync "$window" 2>/dev/null || true
  echo "$name: the program shows its menu bar"
}

# Waits for the program's window on the X screen; sets X, Y, W and H.
find_window() {
  local geometry="" end=$((SECONDS + 60))  # a sanitizer build under load starts slowly
  while [ "$SECONDS" -lt "$end" ]; do
    [ -n "$app_pid" ] && ! kill -0 "$app_pid" 2>/dev/null && fail "the program ended"
    # xwininfo fails when a window goes away while it lists them (the
    # program just stopped, or one starting up): that is no answer yet.
    geometry=$(xwininfo -root -children 2>/dev/null | sed -n 's/.*"Pixvane".*  \([0-9]*\)x\([0-9]*\)+\([0-9]*\)+\([0-9]*\).*/\1 \2 \3 \4/p' | head -n 1 || true)
    [ -n "$geometry" ] && break
    nap 0.1
  done
  [ -n "$geometry" ] || fail "no window"
  read -r W H X Y <<<"$geometry"
}

# Steps with the 3000 x 2000 image at 100 %, its top-left corner in view and
# the pointer over the image.

scroll_with_wheel() {
  xdotool click --repeat 6 --delay 50 5
  expect "$red" lt 10000 "the wheel scrolled down"
}

scroll_to_far_corner_with_keys() {
  for _ in 1 2 3 4 5 6; do xdotool key Next End; done
  expect "$green" eq 10000 "the keys reached the far corner"
  expect "$red" eq 0 "the near corner left the view"
}

scroll_back_with_scroll_bars() {
  # Page areas: above the vertical bar's thumb, just right of the horizontal
  # bar's left arrow (left of its thumb until the view is back at the left).
  # One xdotool for the eight clicks, each followed by its pause.
  local clicks=() i
  for i in 1 2 3 4; do clicks+=(mousemove $((X + W - 11)) $((Y + 150)) click 1 sleep 0.1); done
  for i in 1 2 3 4; do clicks+=(mousemove $((X + 28)) $((Y + H - 44)) click 1 sleep 0.1); done
  xdotool "${clicks[@]}"
  expect "$red" eq 10000 "the scroll bars brought the near corner back"
}

zoom_to_200_and_back() {
  expect "$magenta" eq 1600 "the middle marker at 100 %"
  xdotool mousemove $((X + 76)) $((Y + H - 15)) click 1 sleep 0.3 click 1 sleep 0.3
  expect "$magenta" eq 6400 "the middle marker at 200 %"
  xdotool mousemove $((X + 57)) $((Y + H - 15)) click 1 sleep 0.3 click 1 sleep 0.3
  expect "$magenta" eq 1600 "the middle marker back at 100 %"
}

# Gives each letter of the text that the keyboard lacks a spare key of its
# own before the text is typed. Without it `xdotool type` maps a spare key
# to the letter, presses it and takes the map back at once; a program slow
# to read its events (a loaded machine) looks the key up after that and
# gets no letter ("Ziel ä" arrived as "Ziel ").
keys_for_text() {
  command -v xmodmap >/dev/null || fail "xmodmap is missing (x11-xserver-utils)"
  local spare=() codes=() maps=() i
  mapfile -t codes < <(perl -CA -e 'my %s; printf "U%04X\n", $_ for grep { $_ > 126 && !$s{$_}++ } map { ord } split //, $ARGV[0]' "$1")
  [ "${#codes[@]}" -gt 0 ] || return 0
  # Keys without symbols, from the top (xdotool takes its own from the
  # bottom); one left free for it.
  mapfile -t spare < <(xmodmap -pke | awk 'NF == 3 && $3 == "=" { print $2 }' | sort -rn)
  [ "${#spare[@]}" -gt "${#codes[@]}" ] || fail "too few spare keys for the letters of \"$1\""
  for ((i = 0; i < ${#codes[@]}; i++)); do maps+=(-e "keycode ${spare[$i]} = ${codes[$i]}"); done
  xmodmap "${maps[@]}" || fail "xmodmap could not map the letters of \"$1\""
}

# The program records where it draws the menu bar's titles and the rows of
# each menu it opens (PIXVANE_MENU_LAYOUT, see start_with_menu_layout);
# menus are chosen by their texts, so rows that come and go (Open Recent
# once a file was opened) shift nothing.
layout="$tmp/menu-layout"
: >"$layout"
# Starts the program with the given arguments, recording its menu layout.
start_with_menu_layout() {
  PIXVANE_MENU_LAYOUT="$layout" "$program" "$@" </dev/null >"$tmp/program.log" 2>&1 &
  app_pid=$!
}
# A 400 x 300 gradient in a one-pixel frame of a colour nothing else shows
# (so that the image is found on the screen), opened on a new screen: waits
# until its window shows and the image is drawn whole at 100 %; its
# rectangle on the screen (WxH+X+Y) in `image`.
open_framed_gradient() {
  "$convert" -size 398x298 gradient:"rgb(30,60,200)-rgb(230,200,40)" -bordercolor "$magenta" -border 1 \
    -type TrueColor "$tmp/gradient.png"
  start_screen
  start_with_menu_layout "$tmp/gradient.png"
  # A loaded machine may take long to show the window: wait up to a minute
  # before find_window (which gives up after ten seconds) looks for it.
  local i
  for ((i = 0; i < 600; i++)); do
    kill -0 "$app_pid" 2>/dev/null || fail "the program ended"
    xwininfo -root -children 2>/dev/null | grep -q '"Pixvane"' && break
    nap 0.1
  done
  find_window
  wait_for_menu_bar
  for ((i = 0; i < 100; i++)); do
    shot
    count_v "$magenta"
    [ "$reply" -ge 1396 ] && break
    nap 0.2
  done
  local bx by bw bh
  read -r bx by bw bh <<<"$(box_of_colour "$magenta" 0)"
  image="${bw}x${bh}+${bx}+${by}"
  [ "${image%%+*}" = "400x300" ] || fail "the image is not shown whole at 100 % ($image)"
  echo "$name: the image at $image"
}

# The centre "x y" of a bar title ("bar" "" title) or of a menu's item
# ("menu" menu-title item; "*" for any menu, as for a popup's) in the
# layout lines after line $4, the latest recorded; waits until the program
# records it (up to `layout_wait` seconds, 30 unless the script says: a menu
# opened on a loaded machine may take many seconds to draw, and a menu that
# never opens fails the step all the same).
layout_point() {
  local kind=$1 menu=$2 text=$3 after=${4:-0} point="" end=$((SECONDS + ${layout_wait:-30}))
  while :; do
    point=$(tail -n +$((after + 1)) "$layout" |
      awk -F'\t' -v k="$kind" -v m="$menu" -v t="$text" '$1 == k && (m == "*" || $2 == m) && $3 == t { p = $4 " " $5 } END { print p }')
    [ -n "$point" ] || [ "$SECONDS" -ge "$end" ] && break
    nap 0.1
  done
  if [ -z "$point" ]; then
    echo "$name: the menus recorded last:" >&2
    tail -n 20 "$layout" >&2
    fail "the program drew no \"$text\" ($kind $menu)"
  fi
  echo "$point"
}
# Chooses a menu item with the mouse as a person does: presses on the
# title, drags to the item (and across into its submenu) and lets go.
menu_choose() {
  local title=$1 item=$2 sub=${3:-} x y ix iy sx sy seen
  read -r x y <<<"$(layout_point bar "" "$title")"
  seen=$(wc -l <"$layout")
  xdotool mousemove $((X + x)) $((Y + y)) mousedown 1
  read -r ix iy <<<"$(layout_point menu "$title" "$item" "$seen")"
  seen=$(wc -l <"$layout")
  xdotool mousemove $((X + ix)) $((Y + iy))
  nap 0.2
  if [ -n "$sub" ]; then
    read -r sx sy <<<"$(layout_point menu "$item" "$sub" "$seen")"
    # Across into the submenu on the item's row first, then onto the item.
    xdotool mousemove $((X + sx)) $((Y + iy))
    nap 0.2
    xdotool mousemove $((X + sx)) $((Y + sy))
    nap 0.2
  fi
  xdotool mouseup 1
}
# In the save dialog: chooses the format (its popup's item text) from the
# format popup, whichever format it suggests.
choose_save_format() {
  local seen px py
  seen=$(wc -l <"$layout")
  xdotool mousemove $((X + 675)) $((Y + 455)) mousedown 1
  read -r px py <<<"$(layout_point menu "*" "$1" "$seen")"
  nap 0.2
  xdotool mousemove $((X + px)) $((Y + py))
  nap 0.3
  xdotool mouseup 1
  nap 0.3
}

# The content origin DX, DY of a dialog `width` x `height` on the screen: of
# the areas where the screen differs from the picture before it opened
# (`reference`, $tmp/first.ppm when not given), the one as wide as the dialog
# with its frame (width + 2) is the dialog; its content ends one pixel above
# the frame's bottom edge. A dialog opens again where it was: the place found
# for a size is kept.
declare -gA dialog_origins
dialog_origin() {
  local width=$1 height=$2 reference=${3:-$tmp/first.ppm} box w h x y end
  if [ -n "${dialog_origins[${width}x$height]:-}" ]; then
    read -r DX DY <<<"${dialog_origins[${width}x$height]}"
    return
  fi
  # A loaded machine may still be drawing the dialog: look again until it
  # shows whole or the step's time is up.
  end=$((SECONDS + step_wait))
  while :; do
    box=$("$convert" "$reference" "$tmp/shot.ppm" -compose difference -composite -threshold 0 \
      -define connected-components:verbose=true -define connected-components:area-threshold=5000 \
      -connected-components 8 null: 2>/dev/null |
      awk -v w="$((width + 2))" '$1 != "0:" && $NF == "srgb(255,255,255)" && index($2, w "x") == 1 { b = $2 } END { print b }')
    [ -n "$box" ] || [ "$SECONDS" -ge "$end" ] && break
    nap 0.2
    shot
  done
  [ -n "$box" ] || fail "no dialog $width pixels wide on the screen"
  IFS='x+' read -r w h x y <<<"$box"
  DX=$((x + 1))
  DY=$((y + h - 1 - height))
  dialog_origins[${width}x$height]="$DX $DY"
  echo "$name: dialog content at $DX,$DY ($box)"
}
