#!/usr/bin/env bash
# Converts the sample images (examples/images) and the test images
# (tests/fixtures/images) and two larger generated photos with each example action file by the command-line
# converter and prints, per file written, a checksum of its decoded pixels
# (ImageMagick's decode at 16 bits, RGBA) and a checksum of its metadata
# (exiftool's tags, without the file system's and the ones that only locate
# or count compressed bytes). Two such listings, taken before and after a
# change of the converter, show whether it changed what the files hold;
# compressed bytes may differ.
#
# Usage: tools/convert-checksums/convert-checksums.sh [pixvane] > listing.txt
#   pixvane   the program (default build/pixvane)
# Environment: PIXVANE_THREADS is passed on (e.g. 1 to list the one-thread result).
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
program=${1:-$root/build/pixvane}
[ -x "$program" ] || { echo "no program at $program" >&2; exit 2; }
work=$(mktemp -d /tmp/pv-convert-checksums.XXXXXX)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/settings"
inputs=()
for f in "$root"/examples/images/* "$root"/tests/fixtures/images/*; do
  case "$f" in *.sh) continue ;; esac
  [ -f "$f" ] && inputs+=("$f")
done
# Two larger photos (made here, the same on every run), so that the paths
# that share rows among threads are taken too.
/usr/bin/convert -seed 7 -size 2401x1603 plasma:fractal -attenuate 0.3 +noise Gaussian -quality 90 "$work/large-a.jpg"
/usr/bin/convert -seed 9 -size 1203x2047 plasma:fractal -alpha set -channel A -fx 'i/w' +channel \
  -define png:exclude-chunks=date,time "$work/large-b.png"
inputs+=("$work/large-a.jpg" "$work/large-b.png")
# One pass of every action file; $1 prefixes the names listed.
listing() {
  for actions in "$root"/examples/*.actions; do
    name=$(basename "$actions" .actions)
    out="$work/$name"
    rm -rf "$out" && mkdir -p "$out"
    HOME="$work/settings" XDG_CONFIG_HOME="$work/settings" "$program" -c "$actions" "${inputs[@]}" "$out" \
      > "$work/$name.log" 2>&1 || true
    (cd "$out" && find . -type f ! -name '._*' | LC_ALL=C sort) | while read -r file; do
      file=${file#./}
      pixels=$(/usr/bin/convert "$out/$file" -depth 16 rgba:- 2>/dev/null | sha256sum | cut -c1-16)
      meta=$(exiftool -s -a -G1 --System:all --ExifTool:all --StripOffsets --StripByteCounts \
               --TileOffsets --TileByteCounts "$out/$file" 2>/dev/null | LC_ALL=C sort | sha256sum | cut -c1-16)
      echo "$1$name/$file pixels $pixels meta $meta"
    done
  done
}
listing ""
# Again with the settings that the first pass wrote changed: TIFF with LZW
# and the horizontal predictor, PNG with the adaptive filter choice.
plist=$(find "$work/settings" -name '*.plist' | head -1)
if [ -n "$plist" ]; then
  python3 - "$plist" <<'PY'
import re, sys
path = sys.argv[1]
text = open(path).read()
for key, value in (("save tiff method", 4), ("save png filter", 5)):
    text = re.sub(r"(<key>%s</key>\s*<integer>)-?\d+(</integer>)" % key, r"\g<1>%d\g<2>" % value, text)
open(path, "w").write(text)
PY
  listing "lzw-adaptive:"
fi
