#!/usr/bin/env bash
# The program in the desktop around it, on a virtual X screen with a private
# home and private XDG folders:
#  1. Preferences > General > File Mappings, answered "Replace": xdg-mime
#     then names our desktop entry as the default of PNG and JPEG images.
#  2. A new user whose first run is headless (pixvane-script --launch
#     without a display): nothing is asked and nothing installed. The first
#     run in a window asks the companions' question; answered with OK, the
#     file managers' actions (GNOME Files, Nemo, KDE) and the desktop entry
#     are written.
#  3. The installed desktop entry, launched by gio with five files, opens
#     them in five windows of the running program.
#  4. With the program quit, the same launch starts it with the five files;
#     pixvane-send's caller's output (a pipe) is not held by the program.
#  5. The Actions folder empty, the Batch menus' "NoActionItems" starts the
#     program (or finds the running one) and opens nothing.
#
#   tests/scripts/display_desktop.sh <program>
#
# Exits 77 (skipped) when Xvfb, xdotool, ImageMagick, gio or xdg-mime is
# missing.
set -euo pipefail
program=$1
name=display-desktop
source "$(dirname "$0")/display_lib.sh"
for tool in gio xdg-mime update-desktop-database; do command -v "$tool" >/dev/null || exit 77; done

bin=$(dirname "$program")
send="$bin/pixvane-send"
script_client="$bin/pixvane-script"
export XDG_DATA_HOME="$HOME/.local/share" XDG_DATA_DIRS="$tmp/system:/usr/share"
# xdg-mime's generic rules: no desktop's own tool decides.
export XDG_CURRENT_DESKTOP="" DE=generic
mkdir -p "$tmp/system"
step_wait=60

# The program of this test's home (other tests may run programs of their
# own): its process id in `reply`, empty when none runs.
our_program_v() {
  local p
  reply=""
  for p in $(pgrep -x pixvane 2>/dev/null || true); do
    if { tr '\0' '\n' <"/proc/$p/environ"; } 2>/dev/null | grep -qxF "HOME=$HOME"; then
      reply=$p
      return 0
    fi
  done
}
wait_for_our_program() {
  local i
  for ((i = 0; i < 600; i++)); do
    our_program_v
    [ -n "$reply" ] && break
    nap 0.1
  done
  app_pid=$reply
  [ -n "$app_pid" ] || fail "$1: no program started"
}

# Sends a script's events to the running program; its output in `reply`.
run_script() {
  printf '%s\n' "$@" >"$tmp/script.txt"
  reply=$("$script_client" --timeout 60 "$tmp/script.txt" 2>&1) || return 1
}
# The number of windows the program counts.
window_count() {
  run_script "core cnte none kocl: type cwin" || fail "counting windows: $reply"
  reply=${reply#result: }
}
# Waits until the program counts the windows (a program just started may
# not serve its events yet).
wait_for_windows() {
  local want=$1 what=$2 end=$((SECONDS + step_wait))
  while :; do
    if run_script "core cnte none kocl: type cwin"; then
      reply=${reply#result: }
      [ "$reply" = "$want" ] && break
    fi
    [ "$SECONDS" -ge "$end" ] && fail "$what: $reply, not $want windows"
    nap 0.3
  done
  echo "$name: $what: $reply windows"
}
quit_program() {
  run_script "aevt quit" || true
  local i
  for ((i = 0; i < 300; i++)); do
    kill -0 "$app_pid" 2>/dev/null || break
    nap 0.1
  done
  kill -0 "$app_pid" 2>/dev/null && fail "the program did not quit: $reply"
  wait "$app_pid" 2>/dev/null || true
  app_pid=""
}

# ---- 1. File Mappings with "Replace"
read -r pw ph <<<"$(awk '$1 == "bounds" { print $5 - $3, $4 - $2 }' "$(dirname "$0")/../../resources/DLOG/138-Preferences.dlog")"
write_settings 0 0 "prefs last selection" 20
start_screen
start_with_menu_layout --display
find_window
wait_for_menu_bar
settle
cp "$tmp/shot.ppm" "$tmp/first.ppm"
menu_choose Pixvane "Preferences" "All Preferences…"
nap 0.5
shot
dialog_origin "$pw" "$ph"
cp "$tmp/shot.ppm" "$tmp/prefs.ppm"
# Item 16 of the General page: "File Mappings" (190 480 210 620).
xdotool mousemove $((DX + 550)) $((DY + 200)) click 1
expect_change "File Mappings asks whether to replace the defaults"
# Button 2, "Replace" (108 318 128 426 of the 440 x 140 alert), where the
# alert position puts it: centred across the screen, a third of the free
# height below the menu bar (22 dots) above it.
xdotool mousemove $((X + W / 2 - 220 + 372)) $((Y + 22 + (H - 22 - 142) / 3 + 1 + 118)) click 1
for ((i = 0; i < 300; i++)); do
  grep -qs "image/png=pixvane.desktop" "$XDG_CONFIG_HOME/mimeapps.list" && break
  nap 0.1
done
for type in image/png image/jpeg; do
  got=$(xdg-mime query default "$type" 2>&1 || true)
  [ "$got" = pixvane.desktop ] || fail "xdg-mime query default $type: \"$got\""
  echo "$name: xdg-mime names pixvane.desktop for $type"
done
kill -TERM "$app_pid" 2>/dev/null || true
wait "$app_pid" 2>/dev/null || true
app_pid=""

# ---- 2. A new user: a headless first run, then the first run in a window
rm -rf "$HOME" "$tmp/images"
mkdir -p "$HOME" "$tmp/images"
printf 'aevt quit\n' >"$tmp/quit.txt"
env -u DISPLAY "$script_client" --launch --timeout 60 "$tmp/quit.txt" >"$tmp/headless.log" 2>&1 ||
  fail "the headless run: $(cat "$tmp/headless.log")"
for ((i = 0; i < 300; i++)); do
  our_program_v
  [ -z "$reply" ] && break
  nap 0.1
done
[ -z "$reply" ] || fail "the headless program did not quit"
actions=("$XDG_DATA_HOME/nautilus/scripts/Pixvane/Open" "$XDG_DATA_HOME/nemo/scripts/Pixvane/Open"
  "$XDG_DATA_HOME/kio/servicemenus/pixvane.desktop")
for f in "${actions[@]}" "$XDG_DATA_HOME/applications/pixvane.desktop"; do
  [ -e "$f" ] && fail "the headless run installed $f"
done
echo "$name: the headless first run asked nothing and installed nothing"

start_with_menu_layout --display
find_window
wait_for_menu_bar
settle
# The companions' question (dialog 4040), then the first settings (4041):
# OK to both.
xdotool key Return
expect_change "OK answered the companions' question"
settle
xdotool key Return
for ((i = 0; i < 600; i++)); do
  missing=0
  for f in "${actions[@]}" "$XDG_DATA_HOME/applications/pixvane.desktop"; do [ -e "$f" ] || missing=1; done
  [ "$missing" -eq 0 ] && break
  nap 0.1
done
for f in "${actions[@]}" "$XDG_DATA_HOME/applications/pixvane.desktop"; do
  [ -e "$f" ] || fail "not installed after the first run in a window: $f"
done
echo "$name: the file managers' actions and the desktop entry are installed"
# The first-steps dialog of a new user is closed without a step (Escape,
# its item 2).
settle
xdotool key Escape
settle

# ---- 3. The installed entry with five files, the program running
colours=("rgb(220,20,30)" "rgb(240,220,20)" "rgb(20,210,220)" "rgb(12,200,34)" "rgb(200,30,190)")
files=()
for k in 0 1 2 3 4; do
  f="$tmp/images/picture $k it's \$(x).png"
  "$convert" -size 120x90 "xc:${colours[$k]}" "PNG24:$f"
  files+=("$f")
done
window_count
before=$reply
gio launch "$XDG_DATA_HOME/applications/pixvane.desktop" "${files[@]}" || fail "gio launch failed"
wait_for_windows $((before + 5)) "the entry opened five files in the running program"
quit_program

# ---- 4. No program running: the entry starts one with the five files
gio launch "$XDG_DATA_HOME/applications/pixvane.desktop" "${files[@]}" || fail "gio launch failed"
wait_for_our_program "the entry with five files"
find_window
wait_for_windows 5 "the started program opened the five files"
quit_program

# The sender's caller is not held: a pipe from it ends when the sender does,
# while the program it started runs on.
start=$SECONDS
timeout 60 bash -c '"$1" open -- "$2" | cat >/dev/null' _ "$send" "${files[0]}" ||
  fail "pixvane-send's pipe was held open"
wait_for_our_program "pixvane-send"
wait_for_windows 1 "the program started by pixvane-send opened the file"
echo "$name: pixvane-send's pipe ended after $((SECONDS - start)) s with the program running"
quit_program

# ---- 5. Batch > "NoActionItems" (the Actions folder holds no action file):
# the program is started, or found, and opens nothing.
no_items="$XDG_DATA_HOME/nautilus/scripts/Pixvane/Batch/NoActionItems"
[ -x "$no_items" ] || fail "the empty Actions folder gave GNOME Files no \"NoActionItems\" script"
grep -qx "Name=NoActionItems" "$XDG_DATA_HOME/kio/servicemenus/pixvane-batch.desktop" ||
  fail "the KDE Batch menu has no \"NoActionItems\" item"
"$no_items" "${files[0]}" || fail "the NoActionItems script failed"
wait_for_our_program "NoActionItems"
find_window
wait_for_menu_bar
settle
wait_for_windows 0 "NoActionItems started the program, which opened nothing"
first_pid=$app_pid
"$no_items" "${files[0]}" "${files[1]}" || fail "the NoActionItems script failed with the program running"
settle
[ "$(pgrep -x pixvane | while read -r p; do tr '\0' '\n' <"/proc/$p/environ" 2>/dev/null | grep -qxF "HOME=$HOME" && echo "$p"; done | wc -l)" = 1 ] ||
  fail "NoActionItems started a second program"
wait_for_windows 0 "NoActionItems with the program running opened nothing"
[ "$app_pid" = "$first_pid" ] || fail "the program changed"
quit_program
echo "$name: ok"
