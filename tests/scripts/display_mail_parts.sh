#!/usr/bin/env bash
# Mails opened in the window, as Python's email library writes them (each
# part with header fields of its own): a mail of one picture opens that
# picture in an image window; a mail of two pictures opens a browser on the
# folder of its decoded parts, whose thumbnails show both pictures.
#
#   tests/scripts/display_mail_parts.sh <program>
#
# Exits 77 (skipped) when Xvfb, xdotool, ImageMagick or python3 is missing.
set -euo pipefail
program=$1
name=display-mail-parts
command -v python3 >/dev/null || exit 77
source "$(dirname "$0")/display_lib.sh"
step_wait=60

"$convert" -size 64x48 "xc:$green" -type TrueColor "$tmp/green.png"
"$convert" -size 64x48 "xc:$magenta" -type TrueColor "$tmp/magenta.png"
"$convert" -size 64x48 "xc:$yellow" -type TrueColor "$tmp/yellow.png"
mail() {
  local out=$1
  shift
  python3 - "$out" "$@" <<'PY'
import sys, os
from email.message import EmailMessage
m = EmailMessage(); m['Subject'] = 'pictures'; m['From'] = 'a@example.org'
m.set_content('Hello')
for path in sys.argv[2:]:
    m.add_attachment(open(path, 'rb').read(), maintype='image', subtype='png', filename=os.path.basename(path))
open(sys.argv[1], 'wb').write(bytes(m))
PY
}
mail "$tmp/one.eml" "$tmp/green.png"
mail "$tmp/two.eml" "$tmp/magenta.png" "$tmp/yellow.png"

write_settings 0 0
start_screen
"$program" --display "$tmp/one.eml" >"$tmp/program.log" 2>&1 &
app_pid=$!
wait_for_menu_bar
# The picture at 100 % in its window.
expect "$green" eq $((64 * 48)) "the mail of one picture"
kill -TERM "$app_pid" 2>/dev/null || true
wait "$app_pid" 2>/dev/null || true

"$program" --display "$tmp/two.eml" >"$tmp/program.log" 2>&1 &
app_pid=$!
wait_for_menu_bar
# Both pictures as thumbnails of the browser on the parts' folder (the
# temporary folder itself would show one folder and no picture).
expect "$magenta" ge 100 "the first picture of the mail of two"
expect "$yellow" ge 100 "the second picture of the mail of two"
echo "$name: both mails show their pictures"
