#!/usr/bin/env bash
# The colour-table palette on a virtual X screen: the program opens a 2-bit
# PNG (white, magenta, orange, black; only a 10 x 10 block of magenta in the
# picture) with its tool box at a stored place. Pressing the tool box's
# foreground swatch and dragging out of the pop-up and away from the swatch
# tears the pop-up off: the colour-table palette opens where the mouse is let
# go, its magenta and orange cells 62 x 62 each. Tab hides the tool box and
# the palette; Tab again brings both back, the palette where it was.
#
#   tests/scripts/display_colour_table.sh <program>
#
# Exits 77 (skipped) when Xvfb, xdotool or ImageMagick is missing.
set -euo pipefail
program=$1
name=display-colour-table
source "$(dirname "$0")/display_lib.sh"
command -v python3 >/dev/null || exit 77

magenta2="rgb(230,40,200)"
orange2="rgb(250,150,20)"
# The tool box's content at (900, 100) of the program's screen (packed:
# left in the high half, top in the low one).
write_settings 0 1 "display fixed tool windows" 1 "window position toolbox" $((900 * 65536 + 100))

# A 2-bit PNG with a palette of white, magenta, orange and black, written
# from the format's published layout.
python3 - "$tmp/table.png" <<'PY'
import struct, sys, zlib
w, h = 120, 90
def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
rows = b""
for y in range(h):
    vals = [1 if (10 <= x < 20 and 10 <= y < 20) else (2 if x >= 100 and y >= 80 else 0) for x in range(w)]
    row = bytearray()
    for i in range(0, w, 4):
        b = 0
        for v in vals[i:i + 4]:
            b = (b << 2) | v
        row.append(b)
    rows += b"\0" + bytes(row)
png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 2, 3, 0, 0, 0))
png += chunk(b"PLTE", bytes([255, 255, 255, 230, 40, 200, 250, 150, 20, 0, 0, 0]))
png += chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b"")
open(sys.argv[1], "wb").write(png)
PY
[ "$("$identify" -format '%wx%h %k' "$tmp/table.png")" = "120x90 3" ] || fail "the test picture was not made"

start_screen
"$program" "$tmp/table.png" </dev/null >"$tmp/program.log" 2>&1 &
app_pid=$!
find_window
step_wait=60 expect "$magenta2" ge 100 "the picture's magenta block"
expect "$magenta2" lt 200 "no palette yet"

# The foreground swatch: (4, 502)-(55, 518) of the tool box.
sx=$((X + 900 + 30)) sy=$((Y + 100 + 510))
dx=$((X + 600)) dy=$((Y + 600))
xdotool mousemove "$sx" "$sy"
nap 0.3
xdotool mousedown 1
nap 0.5
for p in "$((sx + 40)) $((sy + 120))" "$((dx + 100)) $((dy + 50))" "$dx $dy"; do
  read -r px py <<<"$p"
  xdotool mousemove "$px" "$py"
  nap 0.3
done
xdotool mouseup 1
expect "$magenta2" ge 3800 "the torn-off palette's magenta cell"
expect "$orange2" ge 3800 "and its orange cell"
# The top-left corner "x y" of a colour inside the screen's area right of
# and below the drop point less 20 (the picture's own orange lies far away).
corner() {
  shot
  "$convert" "$tmp/shot.ppm" -crop "400x200+$((dx - 20))+$((dy - 20))" +repage -fill black +opaque "$1" \
    -fill white -opaque "$1" -trim -format '%X %Y' info: 2>/dev/null | tr -d '+' |
    { read -r a b; echo "$((a + dx - 20)) $((b + dy - 20))"; }
}
# The orange cell's corner is at "x y" (the palette may still be drawn or
# placed on a loaded machine: the checks wait for it, bounded).
corner_at() {
  read -r ox oy <<<"$(corner "$orange2")"
  [ "${ox:-x}" = "$1" ] && [ "${oy:-x}" = "$2" ]
}
# The palette's content starts at the drop point: its orange cell (entry 2)
# at x 129, y 1 of it.
wait_until corner_at $((dx + 129)) $((dy + 1)) || fail "the palette is not where it was let go: its orange cell at $ox,$oy"
echo "$name: the palette's orange cell at $ox,$oy"

# Tab over the image hides the tool box and the palette, and brings them back.
xdotool key Tab
expect "$orange2" lt 3800 "Tab hid the palette"
xdotool key Tab
expect "$orange2" ge 3800 "Tab brought the palette back"
want_x=$ox want_y=$oy
wait_until corner_at "$want_x" "$want_y" || fail "the palette came back at $ox,$oy, not $want_x,$want_y"
echo "$name: every step showed its change"
