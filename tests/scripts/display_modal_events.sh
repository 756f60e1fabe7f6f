#!/usr/bin/env bash
# Events that arrive while an alert waits for the user: with "No camera is
# connected." open (File > Acquire > the camera download), a file sent by
# pixvane-send opens once the alert is closed, and a script's event is
# answered; neither is lost. Then (as root, who can give a folder away) the
# program started with a runtime folder of another user says, once on
# standard error and in an alert, that other programs cannot reach it.
#
#   tests/scripts/display_modal_events.sh <program>
#
# Exits 77 (skipped) when Xvfb, xdotool or ImageMagick is missing.
set -euo pipefail
program=$1
name=display-modal-events
source "$(dirname "$0")/display_lib.sh"

bin=$(dirname "$program")
send="$bin/pixvane-send"
script_client="$bin/pixvane-script"
step_wait=60

run_script() {
  printf '%s\n' "$@" >"$tmp/script.txt"
  reply=$("$script_client" --timeout "${script_timeout:-60}" "$tmp/script.txt" 2>&1) || return 1
}
window_count() {
  run_script "core cnte none kocl: type cwin" || fail "counting windows: $reply"
  reply=${reply#result: }
}

write_settings 0 0
start_screen
start_with_menu_layout --display
find_window
wait_for_menu_bar
settle
window_count
[ "$reply" = 0 ] || fail "windows before the test: $reply"

# The alert: the camera download finds no camera.
# The Acquire submenu's rows are recorded without the menu's title: found
# by their text in any menu.
read -r x y <<<"$(layout_point bar "" File)"
seen=$(wc -l <"$layout")
xdotool mousemove $((X + x)) $((Y + y)) mousedown 1
read -r ix iy <<<"$(layout_point menu File Acquire "$seen")"
seen=$(wc -l <"$layout")
xdotool mousemove $((X + ix)) $((Y + iy))
nap 0.2
read -r sx sy <<<"$(layout_point menu "*" "Download from Camera…" "$seen")"
xdotool mousemove $((X + sx)) $((Y + iy))
nap 0.2
xdotool mousemove $((X + sx)) $((Y + sy))
nap 0.2
xdotool mouseup 1
# The alert's stop sign.
stop="rgb(208,16,16)"
expect "$stop" ge 500 "the camera alert opened"
settle
cp "$tmp/shot.ppm" "$tmp/alert.ppm"

# A file sent while the alert is open.
"$convert" -size 160x120 "xc:$red" "PNG24:$tmp/sent it's.png"
"$send" open -- "$tmp/sent it's.png" >"$tmp/send.log" 2>&1 && sent=0 || sent=$?
echo "$name: pixvane-send ended with status $sent: $(cat "$tmp/send.log")"

# A script's event while the alert is open is answered while it waits.
printf '%s\n' "core cnte none kocl: type cwin" >"$tmp/count.txt"
script_status=0
"$script_client" --timeout 20 "$tmp/count.txt" >"$tmp/script-during.log" 2>&1 || script_status=$?
echo "$name: the script during the alert: status $script_status: $(cat "$tmp/script-during.log")"
[ "$script_status" -eq 0 ] || fail "the script's event during the alert was not answered: $(cat "$tmp/script-during.log")"
grep -qx 'result: 0' "$tmp/script-during.log" || fail "the script during the alert: not \"result: 0\""
expect "$stop" ge 500 "the alert is still open"

# The person closes the alert.
xdotool key Return
expect "$stop" eq 0 "the alert closed"

if [ "$sent" -eq 0 ]; then
  end=$((SECONDS + step_wait))
  while :; do
    window_count
    [ "$reply" = 1 ] && break
    [ "$SECONDS" -ge "$end" ] && fail "pixvane-send answered success but the file sent during the alert did not open ($reply windows)"
    nap 0.3
  done
  expect "$red" ge 19200 "the sent file's window"
  echo "$name: the file sent during the alert opened after it"
else
  echo "$name: pixvane-send reported the failure (status $sent)"
fi

# ---- A socket folder of another user
if [ "$(id -u)" -eq 0 ]; then
  run_script "aevt quit" || true
  for ((i = 0; i < 300; i++)); do
    kill -0 "$app_pid" 2>/dev/null || break
    nap 0.1
  done
  wait "$app_pid" 2>/dev/null || true
  app_pid=""
  settle
  others="$tmp/others-run"
  mkdir -m 700 "$others"
  chown 65534:65534 "$others"
  XDG_RUNTIME_DIR="$others" PIXVANE_MENU_LAYOUT="$layout" "$program" --display </dev/null >"$tmp/program.log" 2>&1 &
  app_pid=$!
  expect "$stop" ge 500 "the alert about the socket folder"
  said="the runtime folder $others (XDG_RUNTIME_DIR) belongs to user 65534"
  n=$(grep -c -F "cannot receive files or scripts from other programs" "$tmp/program.log" || true)
  [ "$n" = 1 ] || fail "standard error says it $n times: $(cat "$tmp/program.log")"
  grep -q -F "$said" "$tmp/program.log" || fail "standard error does not name the folder: $(cat "$tmp/program.log")"
  xdotool key Return
  expect "$stop" eq 0 "the alert closed"
  kill -0 "$app_pid" 2>/dev/null || fail "the program ended after the alert"
  echo "$name: a socket folder of another user is said once, on standard error and in the window"
fi
echo "$name: ok"
