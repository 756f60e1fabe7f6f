#!/usr/bin/env bash
# How soon a folder's first screen of thumbnails shows, in our browser window
# and in gThumb (Debian's gthumb, when it is installed), measured alike: each
# run starts the viewer on a fresh virtual X screen (Xvfb, 1600 x 1000) with
# a private home, so that no thumbnail cache is warm, and takes a screenshot
# about every 50 ms. Printed per run: when the screen first changed (the
# window shows) and when it last changed before it stood still for 3 s (the
# thumbnails in view are drawn), both from the viewer's start; then the
# medians.
#
#   bench/peer_viewer.sh [--runs n] [--photos n] [--many n] [--only ours|gthumb] [build/pixvane]
#
# Folders (made once, in a temporary folder, as hard links of one file):
# `--photos` 12-megapixel JPEGs (quality 90, a 160 x 120 EXIF thumbnail;
# 200 by default) and `--many` 64 x 48 JPEGs (10,000 by default). Needs
# Xvfb, xdotool, ImageMagick, cjpeg and exiftool; gThumb is skipped with a
# message when it is absent. The product never uses gThumb: it is installed
# only for this comparison (apt-get install gthumb).
set -euo pipefail
runs=3 photos=200 many=10000 only=""
while [ $# -gt 0 ]; do
  case $1 in
    --runs) runs=$2; shift 2 ;;
    --photos) photos=$2; shift 2 ;;
    --many) many=$2; shift 2 ;;
    --only) only=$2; shift 2 ;;
    *) break ;;
  esac
done
here=$(cd "$(dirname "$0")/.." && pwd)
program=$(realpath "${1:-$here/build/pixvane}")
[ -x "$program" ] || { echo "peer_viewer: no program at $program (make build)" >&2; exit 1; }
for tool in cjpeg exiftool; do command -v "$tool" >/dev/null || { echo "peer_viewer: $tool is needed" >&2; exit 1; }; done
name=peer-viewer
# The display steps of the tests: Xvfb, the screen grabber, private homes.
source "$here/tests/scripts/display_lib.sh"
data="$tmp/data"
mkdir -p "$data/photos" "$data/many"

echo "peer_viewer: making the folders ($photos photos, $many small files)"
"$convert" -size 4000x3000 gradient:'rgb(200,120,60)'-'rgb(40,90,170)' -attenuate 0.6 +noise Gaussian \
  -blur 0x2 "$data/photo.ppm"
cjpeg -quality 90 -outfile "$data/photo.jpg" "$data/photo.ppm"
"$convert" "$data/photo.ppm" -resize 160x120 "$data/thumb.jpg"
exiftool -q -overwrite_original -Make=Bench -Model=Camera "-DateTimeOriginal=2026:12:19 10:00:00" \
  "-ThumbnailImage<=$data/thumb.jpg" "$data/photo.jpg"
"$convert" "$data/photo.ppm" -resize 64x48! "$data/small.ppm"
cjpeg -quality 85 -outfile "$data/small.jpg" "$data/small.ppm"
rm -f "$data/photo.ppm" "$data/small.ppm"
python3 - "$data" "$photos" "$many" <<'PY'
import os, sys
data, photos, many = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
for i in range(photos):
    os.link(f"{data}/photo.jpg", f"{data}/photos/IMG_{i + 1:04d}.JPG")
for i in range(many):
    os.link(f"{data}/small.jpg", f"{data}/many/small_{i + 1:05d}.jpg")
PY

now_ms() { local t=${EPOCHREALTIME/./}; echo $((t / 1000)); }

# One run: the viewer's command after the folder; prints "<shown> <done>"
# in seconds from its start, or "- -" when the screen never changed.
measure() {
  local folder=$1
  shift
  local run_home="$tmp/run-home"
  rm -rf "$run_home"
  mkdir -p "$run_home/.config" "$run_home/.cache" "$run_home/run"
  chmod 700 "$run_home/run"
  rm -f "$tmp/display"  # the number the last run's screen wrote
  start_screen
  shot
  ask sum "$tmp/shot.ppm" 0 0 1600 1000
  local blank=$reply last=$reply
  local start
  start=$(now_ms)
  HOME="$run_home" XDG_CONFIG_HOME="$run_home/.config" XDG_CACHE_HOME="$run_home/.cache" \
    XDG_DATA_HOME="$run_home/.local/share" XDG_RUNTIME_DIR="$run_home/run" TMPDIR="$run_home" \
    "$@" "$folder" </dev/null >"$tmp/program.log" 2>&1 &
  app_pid=$!
  local shown="" changed="" t
  while :; do
    t=$(now_ms)
    [ $((t - start)) -gt 180000 ] && break
    kill -0 "$app_pid" 2>/dev/null || break
    shot
    ask sum "$tmp/shot.ppm" 0 0 1600 1000
    if [ "$reply" != "$last" ]; then
      last=$reply
      changed=$t
      [ -z "$shown" ] && [ "$reply" != "$blank" ] && shown=$t
    elif [ -n "$changed" ] && [ $((t - changed)) -ge 3000 ]; then
      break
    fi
    nap 0.05
  done
  # PEER_VIEWER_SHOTS=folder keeps each run's last screen there.
  [ -n "${PEER_VIEWER_SHOTS:-}" ] && "$convert" "$tmp/shot.ppm" "$PEER_VIEWER_SHOTS/$(basename "$folder")-$(now_ms).png"
  kill -TERM "$app_pid" 2>/dev/null || true
  wait "$app_pid" 2>/dev/null || true
  app_pid=""
  exec 7>&- 8<&-
  kill -TERM "$grab_pid" 2>/dev/null || true
  wait "$grab_pid" 2>/dev/null || true
  grab_pid=""
  rm -f "$tmp/grab.in" "$tmp/grab.out"
  kill -TERM "$xvfb_pid" 2>/dev/null || true
  wait "$xvfb_pid" 2>/dev/null || true
  xvfb_pid=""
  # Whatever a viewer left in the folder (its own stores) goes, so that the
  # next run starts cold as well.
  find "$folder" -mindepth 1 ! -name '*.jpg' ! -name '*.JPG' -prune -exec rm -rf {} + 2>/dev/null || true
  if [ -z "$shown" ]; then
    echo "- -"
  else
    awk -v a="$shown" -v b="$changed" -v s="$start" 'BEGIN { printf "%.2f %.2f\n", (a - s) / 1000, (b - s) / 1000 }'
  fi
}

median() { sort -n | awk '{ v[NR] = $1 } END { if (NR == 0) print "-"; else if (NR % 2) print v[(NR + 1) / 2]; else printf "%.2f\n", (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

report() {
  local label=$1 folder=$2
  shift 2
  local shown=() done=() i r
  for ((i = 1; i <= runs; i++)); do
    # In this shell (not a command substitution's), so that a failure's
    # clean-up ends the run's screen and viewer.
    measure "$folder" "$@" >"$tmp/result"
    r=$(<"$tmp/result")
    echo "  $label, run $i: window after ${r% *} s, screen complete after ${r#* } s"
    shown+=("${r% *}")
    done+=("${r#* }")
  done
  echo "$label: median window $(printf '%s\n' "${shown[@]}" | grep -v -- - | median) s," \
    "screen complete $(printf '%s\n' "${done[@]}" | grep -v -- - | median) s ($runs runs)"
}

echo "peer_viewer: load average $(cut -d' ' -f1-3 /proc/loadavg)"
if [ "$only" != gthumb ]; then
  # Settings of a user past the first-steps dialog, otherwise the defaults.
  write_settings 0 0
  settings="$XDG_CONFIG_HOME/pixvane"
  # The run's own copy of them, then the program on the folder.
  ours=(bash -c 'cp -r "$0" "$XDG_CONFIG_HOME/" && exec "$1" --display "$2"' "$settings" "$program")
  report "ours, $photos photos" "$data/photos" "${ours[@]}"
  report "ours, $many entries" "$data/many" "${ours[@]}"
fi
if [ "$only" != ours ]; then
  if command -v gthumb >/dev/null; then
    # No session bus, accessibility bus, portals or settings daemon: none
    # of them would outlive the run.
    gthumb=(env DBUS_SESSION_BUS_ADDRESS="unix:path=$tmp/no-bus" NO_AT_BRIDGE=1 GTK_USE_PORTAL=0
      GIO_USE_VFS=local GSETTINGS_BACKEND=memory gthumb)
    report "gthumb, $photos photos" "$data/photos" "${gthumb[@]}"
    report "gthumb, $many entries" "$data/many" "${gthumb[@]}"
  else
    echo "peer_viewer: gthumb is not installed (apt-get install gthumb): no comparison"
  fi
fi
echo "peer_viewer: load average $(cut -d' ' -f1-3 /proc/loadavg)"
