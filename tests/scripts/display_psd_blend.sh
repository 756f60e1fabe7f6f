#!/usr/bin/env bash
# Opens a Photoshop document of two layers, a Screen layer over a grey
# backdrop, in the running program on a virtual X screen, with "open psd
# import" 2 (the visible layers composited without asking). The document's
# merged image is another colour on purpose: the window must show the
# layers' composite, the screen of the two colours as ImageMagick flattens
# them, at 100 %.
#
#   tests/scripts/display_psd_blend.sh <program> <repository>
#
# Exits 77 (skipped) when Xvfb, Python or ImageMagick is missing.
set -euo pipefail
program=$1
repo=$2
convert=/usr/bin/convert
for tool in Xvfb xwd xwininfo python3; do command -v "$tool" >/dev/null || exit 77; done
[ -x "$convert" ] || exit 77

tmp=$(mktemp -d "${TMPDIR:-/tmp}/display-psd.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
export HOME="$tmp/home" XDG_CONFIG_HOME="$tmp/home/.config" XDG_RUNTIME_DIR="$tmp/run"
mkdir -p "$HOME" "$XDG_RUNTIME_DIR" "$XDG_CONFIG_HOME/pixvane"
chmod 700 "$XDG_RUNTIME_DIR"
cat >"$XDG_CONFIG_HOME/pixvane/com.orbweaver.pixvane.plist" <<'PLIST'
<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0">
<dict>
	<key>display show first steps</key>
	<integer>0</integer>
	<key>universal prefs valid</key>
	<integer>1</integer>
	<key>install asked</key>
	<integer>1</integer>
	<key>show information window</key>
	<integer>0</integer>
	<key>open psd import</key>
	<integer>2</integer>
</dict>
</plist>
PLIST

# 64 x 48: a backdrop of (60,60,60), a Screen layer of (10,160,70), the
# merged image (1,2,3).
doc="$tmp/Экран screen.psd"
python3 - "$doc" <<'PY'
import struct, sys
w, h = 64, 48
def layer(name, key, colour):
    rec = struct.pack('>iiiiH', 0, 0, h, w, 3)
    for c in range(3):
        rec += struct.pack('>hI', c, 2 + w * h)
    rec += b'8BIM' + key + bytes([255, 0, 0, 0])
    n = bytes([len(name)]) + name
    while len(n) % 4:
        n += b'\0'
    extra = struct.pack('>II', 0, 0) + n
    rec += struct.pack('>I', len(extra)) + extra
    data = b''.join(struct.pack('>H', 0) + bytes([colour[c]]) * (w * h) for c in range(3))
    return rec, data
layers = [layer(b'grey', b'norm', (60, 60, 60)), layer(b'screen', b'scrn', (10, 160, 70))]
info = struct.pack('>h', 2) + b''.join(r for r, _ in layers) + b''.join(d for _, d in layers)
if len(info) % 2:
    info += b'\0'
section = struct.pack('>I', len(info)) + info + struct.pack('>I', 0)
out = b'8BPS' + struct.pack('>H', 1) + b'\0' * 6 + struct.pack('>HIIHH', 3, h, w, 8, 3)
out += struct.pack('>II', 0, 0) + struct.pack('>I', len(section)) + section + struct.pack('>H', 0)
out += bytes([1]) * (w * h) + bytes([2]) * (w * h) + bytes([3]) * (w * h)
open(sys.argv[1], 'wb').write(out)
PY

# The screen, 255 - (255 - b)(255 - s) / 255, of the two colours; ImageMagick's
# flattening of the layers agrees within 1 %.
expected="68,182,114"
flat=$("$convert" "$doc" -flatten -fuzz 1% -fill black +opaque "rgb($expected)" -fill white -opaque "rgb($expected)" \
  -format "%[fx:int(mean*w*h+0.5)]" info:)
if [ "$flat" -ne $((64 * 48)) ]; then
  echo "display-psd-blend: ImageMagick does not flatten the layers to rgb($expected)" >&2
  exit 1
fi
"$repo/scripts/display-check" -o "$tmp/shot.png" -t 60 -c "rgb($expected)" "$program" --display "$doc"
count=$("$convert" "$tmp/shot.png" -fill black +opaque "rgb($expected)" -fill white -opaque "rgb($expected)" \
  -format "%[fx:int(mean*w*h+0.5)]" info:)
echo "display-psd-blend: $count pixels of the composite's colour on the screen"
if [ "$count" -ne $((64 * 48)) ]; then
  echo "display-psd-blend: expected exactly $((64 * 48)) (the Screen composite at 100 %)" >&2
  exit 1
fi
