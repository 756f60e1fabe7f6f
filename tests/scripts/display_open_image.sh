#!/usr/bin/env bash
# Opens an image file in the running program on a virtual X screen and checks
# the screenshot (taken with xwd by scripts/display-check): the image's
# pixels must be on the screen, at 100 %, inside its window; then the same
# picture as a Zstandard TIFF and as a PixarLog TIFF with names in another
# script.
#
#   tests/scripts/display_open_image.sh <program> <repository>
#
# Exits 77 (skipped) when Xvfb or ImageMagick is missing.
set -euo pipefail
program=$1
repo=$2
convert=/usr/bin/convert
for tool in Xvfb xwd xwininfo; do command -v "$tool" >/dev/null || exit 77; done
[ -x "$convert" ] || exit 77

tmp=$(mktemp -d "${TMPDIR:-/tmp}/display-open.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
export HOME="$tmp/home" XDG_CONFIG_HOME="$tmp/home/.config" XDG_RUNTIME_DIR="$tmp/run"
mkdir -p "$HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"

# A 64 x 48 image of one colour that nothing else on the screen uses.
"$convert" -size 64x48 "xc:rgb(12,200,34)" -type TrueColor BMP3:"$tmp/probe.bmp"
"$repo/scripts/display-check" -o "$tmp/shot.png" -t 60 -c "rgb(12,200,34)" "$program" --display "$tmp/probe.bmp"

count=$("$convert" "$tmp/shot.png" -fill black +opaque "rgb(12,200,34)" -fill white -opaque "rgb(12,200,34)" \
  -format "%[fx:int(mean*w*h+0.5)]" info:)
echo "display-open-image: $count pixels of the image's colour on the screen"
if [ "$count" -ne $((64 * 48)) ]; then
  echo "display-open-image: expected exactly $((64 * 48)) (the image at 100 %)" >&2
  exit 1
fi

# The same picture as a TIFF of Zstandard strips with a horizontal
# predictor, under a name in another script (libtiff's tiffcp writes it).
tiffcp=/usr/bin/tiffcp
[ -x "$tiffcp" ] || exit 0
"$convert" "$tmp/probe.bmp" -compress none "$tmp/probe.tif"
"$tiffcp" -c zstd:2 -r 7 "$tmp/probe.tif" "$tmp/Проба zstd.tif"
"$repo/scripts/display-check" -o "$tmp/shot2.png" -t 60 -c "rgb(12,200,34)" "$program" --display "$tmp/Проба zstd.tif"
count=$("$convert" "$tmp/shot2.png" -fill black +opaque "rgb(12,200,34)" -fill white -opaque "rgb(12,200,34)" \
  -format "%[fx:int(mean*w*h+0.5)]" info:)
echo "display-open-image: $count pixels of the Zstandard TIFF's colour on the screen"
if [ "$count" -ne $((64 * 48)) ]; then
  echo "display-open-image: expected exactly $((64 * 48)) from the Zstandard TIFF" >&2
  exit 1
fi

# The same colour as a PixarLog TIFF (written through libtiff by Python;
# the coding keeps 8-bit values), also under a name in another script.
if [ -x /usr/bin/python3 ]; then
  /usr/bin/python3 - "$tmp/Проба pixarlog.tif" <<'PY'
import ctypes, sys
t = ctypes.CDLL('libtiff.so.6')
t.TIFFOpen.restype = ctypes.c_void_p
t.TIFFOpen.argtypes = [ctypes.c_char_p, ctypes.c_char_p]
t.TIFFWriteEncodedStrip.argtypes = [ctypes.c_void_p, ctypes.c_uint32, ctypes.c_char_p, ctypes.c_ssize_t]
t.TIFFClose.argtypes = [ctypes.c_void_p]
h = ctypes.c_void_p(t.TIFFOpen(sys.argv[1].encode(), b'w'))
for tag, value in ((256, 64), (257, 48), (258, 8), (259, 32909), (262, 2), (277, 3), (278, 48), (65549, 0)):
    assert t.TIFFSetField(h, ctypes.c_uint32(tag), ctypes.c_int(value)) == 1
row = bytes([12, 200, 34]) * 64 * 48
assert t.TIFFWriteEncodedStrip(h, 0, row, len(row)) > 0
t.TIFFClose(h)
PY
  "$repo/scripts/display-check" -o "$tmp/shot4.png" -t 60 -c "rgb(12,200,34)" "$program" --display "$tmp/Проба pixarlog.tif"
  count=$("$convert" "$tmp/shot4.png" -fill black +opaque "rgb(12,200,34)" -fill white -opaque "rgb(12,200,34)" \
    -format "%[fx:int(mean*w*h+0.5)]" info:)
  echo "display-open-image: $count pixels of the PixarLog TIFF's colour on the screen"
  if [ "$count" -ne $((64 * 48)) ]; then
    echo "display-open-image: expected exactly $((64 * 48)) from the PixarLog TIFF" >&2
    exit 1
  fi
fi

# A movie (PNG frames in a QuickTime file) under a name in another script:
# its window shows the movie's first frame, scaled to the movie area (the
# frame decoder's colour conversion may move each component a little).
ffmpeg=/usr/bin/ffmpeg
[ -x "$ffmpeg" ] || exit 0
"$ffmpeg" -loglevel error -y -f lavfi -i "color=c=0x0CC822:s=64x48:r=10:d=0.5" -c:v png -pix_fmt rgb24 \
  "$tmp/Проба фильм.mov"
"$repo/scripts/display-check" -o "$tmp/shot3.png" -t 60 -c "rgb(10,198,33)" "$program" --display "$tmp/Проба фильм.mov" || true
count=$("$convert" "$tmp/shot3.png" -fuzz 2% -fill black +opaque "rgb(12,200,34)" -fill white -opaque "rgb(12,200,34)" \
  -format "%[fx:int(mean*w*h+0.5)]" info:)
echo "display-open-image: $count pixels of the movie frame's colour on the screen"
if [ "$count" -lt $((64 * 48)) ]; then
  echo "display-open-image: expected at least $((64 * 48)) pixels of the movie's frame" >&2
  exit 1
fi
