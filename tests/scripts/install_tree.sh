#!/usr/bin/env bash
# `cmake --install` of the built tree into a private prefix, judged from
# there: the prefix is moved elsewhere first, so the programs must find their
# data and companions from their own folder, not from where they were built
# or installed. The installed `pixvane --version`, `--help` and `-c` on the
# installed examples run with a private HOME and XDG folders, and
# pixvane-script --launch starts the installed application; every manual
# page renders without a warning and `man` finds `pixvane` in the prefix;
# desktop-file-validate judges the installed desktop entry, xmllint and
# update-mime-database the MIME package. An installation with DESTDIR into
# /usr names /usr/bin in its desktop entry and puts nothing outside DESTDIR.
#
#   tests/scripts/install_tree.sh <cmake> <build folder> <repository>
set -euo pipefail
cmake=$1
build=$(cd "$2" && pwd)
repo=$3

tmp=$(mktemp -d "${TMPDIR:-/tmp}/install-tree.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

"$cmake" --install "$build" --prefix "$tmp/first" >"$tmp/install.log" 2>&1 || { cat "$tmp/install.log" >&2; fail "cmake --install"; }

# The desktop entry names the programs where they were installed.
entry_text=$(cat "$tmp/first/share/applications/pixvane.desktop")
grep -qx "TryExec=$tmp/first/bin/pixvane-send" <<<"$entry_text" || fail "the entry's TryExec does not name the installed sender"
grep -q "^Exec=" <<<"$entry_text" || fail "the entry has no Exec"
stray=$(grep "^Exec=" <<<"$entry_text" | grep -v "^Exec=$tmp/first/bin/pixvane" || true)
[ -z "$stray" ] || fail "an Exec line names no installed program: $stray"
grep -qx "Icon=pixvane" <<<"$entry_text" || fail "the entry does not name the installed icon"

# A prefix whose name holds a blank and a quote: the entry validates, its
# TryExec is the plain path (no quotes), and GLib loads and launches it: the
# installed sender runs and reports the missing file it was handed.
odd="$tmp/it's a \"prefix\""
"$cmake" --install "$build" --prefix "$odd" >"$tmp/install.log" 2>&1 || { cat "$tmp/install.log" >&2; fail "cmake --install into $odd"; }
odd_entry="$odd/share/applications/pixvane.desktop"
grep -qxF "TryExec=$odd/bin/pixvane-send" "$odd_entry" || fail "the TryExec of $odd: $(grep '^TryExec=' "$odd_entry")"
if command -v desktop-file-validate >/dev/null; then
  report=$(desktop-file-validate "$odd_entry" 2>&1) || fail "desktop-file-validate ($odd): $report"
  [ -z "$report" ] || fail "desktop-file-validate ($odd): $report"
fi
if command -v gio >/dev/null; then
  launched=$(HOME="$tmp/odd-home" XDG_RUNTIME_DIR="$tmp/odd-run" gio launch "$odd_entry" "$tmp/no such file.jpg" 2>&1) \
    || fail "gio launch $odd_entry: $launched"
  # The sender shares gio's output: its report is read when it has ended.
  grep -q "no such file.jpg" <<<"$launched" || fail "gio launch did not run the sender of $odd: $launched"
fi
rm -rf "$odd"

mv "$tmp/first" "$tmp/moved"
prefix=$tmp/moved
for f in bin/pixvane bin/pixvane-send bin/pixvane-script bin/inkfold; do
  [ -x "$prefix/$f" ] || fail "$f is not installed"
done
for f in share/pixvane/examples/save-as-png.actions share/pixvane/examples/._save-as-png.actions \
         share/pixvane/examples/README share/applications/pixvane.desktop share/mime/packages/pixvane.xml \
         share/icons/hicolor/scalable/apps/pixvane.svg \
         share/man/man1/pixvane.1 share/man/man1/pixvane-send.1 share/man/man1/pixvane-script.1 share/man/man1/inkfold.1; do
  [ -f "$prefix/$f" ] || fail "$f is not installed"
done

# A private home and XDG folders, no display.
export HOME="$tmp/home" XDG_CONFIG_HOME="$tmp/home/.config" XDG_DATA_HOME="$tmp/home/.local/share" \
  XDG_CACHE_HOME="$tmp/home/.cache" XDG_RUNTIME_DIR="$tmp/run"
unset DISPLAY WAYLAND_DISPLAY
mkdir -p "$HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
cd "$tmp"

version=$("$prefix/bin/pixvane" --version)
[ "$version" = "pixvane 0.1.0" ] || fail "pixvane --version said \"$version\""
"$prefix/bin/pixvane" --help | grep -q "^usage: pixvane " || fail "pixvane --help gives no usage"
"$prefix/bin/pixvane-script" --help | grep -q "^usage: pixvane-script " || fail "pixvane-script --help"
printf 'core getd property \x27vers\x27\n' >"$tmp/script.txt"
"$prefix/bin/pixvane-script" --check "$tmp/script.txt" >/dev/null || fail "pixvane-script --check"

# The companion starts the application from its own folder (the moved
# prefix) and hands it events: the version, then quit.
printf 'core getd property \x27vers\x27\naevt quit\n' >"$tmp/launch.txt"
answers=$("$prefix/bin/pixvane-script" --launch --timeout 60 "$tmp/launch.txt" 2>&1) \
  || fail "pixvane-script --launch: $answers"
grep -q "^result: .*50697876616e6520302e31" <<<"$answers" || fail "the launched application's version: $answers"
for _ in $(seq 1 100); do
  pgrep -f "^$prefix/bin/pixvane" >/dev/null || break
  sleep 0.2
done
if pids=$(pgrep -f "^$prefix/bin/pixvane"); then
  kill $pids
  fail "the launched application did not quit"
fi

# The installed examples converted by the installed program.
examples=$prefix/share/pixvane/examples
images=("$examples"/images/*)
[ "${#images[@]}" -ge 5 ] || fail "the example images are not installed"
for pair in save-as-png:png scale-50-save-as-jpeg:jpg rotate-90-save-as-tiff:tif; do
  actions=${pair%%:*}
  ext=${pair##*:}
  out="$tmp/out-$actions"
  mkdir -p "$out"
  "$prefix/bin/pixvane" -c "$examples/$actions.actions" "${images[@]}" "$out" >"$tmp/$actions.log" 2>&1 \
    || { cat "$tmp/$actions.log" >&2; fail "pixvane -c $actions.actions"; }
  grep -q "^error:" "$tmp/$actions.log" && { cat "$tmp/$actions.log" >&2; fail "$actions.actions wrote errors"; }
  made=$(find "$out" -maxdepth 1 -type f -name "*.$ext" | wc -l)
  [ "$made" -eq "${#images[@]}" ] || { ls -la "$out" >&2; fail "$actions.actions made $made .$ext files of ${#images[@]}"; }
done

# The manual pages: each renders without a warning; man finds them by name.
for page in pixvane pixvane-send pixvane-script inkfold; do
  file=$prefix/share/man/man1/$page.1
  warnings=$(LC_ALL=C.UTF-8 groff -man -Tutf8 -ww -z "$file" 2>&1)
  [ -z "$warnings" ] || fail "$page.1: $warnings"
  upper=$(tr 'a-z' 'A-Z' <<<"$page")
  MANWIDTH=80 man -l "$file" 2>/dev/null | grep -q "^$upper(1)" || fail "man -l $page.1 does not render"
  MANWIDTH=80 man -M "$prefix/share/man" -P cat "$page" 2>/dev/null | grep -q "^NAME" || fail "man $page finds nothing"
done

# The desktop entry and the MIME package.
if command -v desktop-file-validate >/dev/null; then
  report=$(desktop-file-validate "$prefix/share/applications/pixvane.desktop" 2>&1) || fail "desktop-file-validate: $report"
  [ -z "$report" ] || fail "desktop-file-validate: $report"
fi
mime=$prefix/share/mime/packages/pixvane.xml
if command -v xmllint >/dev/null; then
  xmllint --noout "$mime" || fail "the MIME package is not well-formed"
  for schema in "${PV_MIME_SCHEMA:-}" /usr/share/shared-mime-info/shared-mime-info.rng; do
    [ -n "$schema" ] && [ -f "$schema" ] || continue
    xmllint --noout --relaxng "$schema" "$mime" || fail "the MIME package does not validate against $schema"
  done
fi
if command -v update-mime-database >/dev/null; then
  report=$(XDG_DATA_DIRS="$prefix/share:/usr/share" update-mime-database "$prefix/share/mime" 2>&1) || fail "update-mime-database: $report"
  [ -z "$report" ] || fail "update-mime-database: $report"
  for type in image/x-psp image/vnd.radiance; do
    [ -f "$prefix/share/mime/$type.xml" ] || fail "update-mime-database did not take $type"
  done
fi

# A package's installation: DESTDIR, prefix /usr.
DESTDIR="$tmp/dest" "$cmake" --install "$build" --prefix /usr >"$tmp/install.log" 2>&1 \
  || { cat "$tmp/install.log" >&2; fail "cmake --install with DESTDIR"; }
[ -x "$tmp/dest/usr/bin/pixvane" ] || fail "DESTDIR: pixvane is not in usr/bin"
grep -qx "TryExec=/usr/bin/pixvane-send" "$tmp/dest/usr/share/applications/pixvane.desktop" \
  || fail "DESTDIR: the entry does not name /usr/bin/pixvane"
[ -z "$(find "$build" -maxdepth 1 -name 'desktop-install-*')" ] || fail "the install left its staging folder"
echo "install tree: ok"
