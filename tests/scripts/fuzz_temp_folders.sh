#!/usr/bin/env bash
# The fuzz programs leave no temporary folder behind, however they end: the
# replay of a group of targets that each make a private folder, a replay
# whose replaying process crashes, one that is stopped, and (the one way no
# process can clean up after itself) one killed outright, whose folder the
# next start removes. Items of a running process and of other forms stay.
#
# usage: fuzz_temp_folders.sh FUZZ_REPLAY SOURCE_DIR
set -uo pipefail
replay=$1
source_dir=$2

tmp=$(mktemp -d "${TMPDIR:-/tmp}/pv-fuzz-test-XXXXXX")
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill -KILL "$p" 2>/dev/null; done
  rm -rf "$tmp"
}
trap cleanup EXIT
export TMPDIR="$tmp/t"
mkdir -p "$TMPDIR"
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}
left() { ls -A "$TMPDIR" | grep '^pv-fuzz-' | sort; }

# 1. A group of targets that each make a private folder, run to the end.
"$replay" pdf "$source_dir/fuzz/corpus/pdf" -- tiff "$source_dir/fuzz/corpus/tiff" \
  -- jpeg "$source_dir/fuzz/corpus/jpeg" -- imagefiles "$source_dir/fuzz/corpus/imagefiles" >/dev/null 2>&1 ||
  fail "the replay of four targets failed"
[ -z "$(left)" ] || fail "a whole replay left: $(left)"

# A replay that runs long enough to be stopped: one input many times.
mkdir -p "$tmp/inputs"
for i in $(seq 1 400); do cp "$source_dir/fuzz/corpus/pdf/one-page.pdf" "$tmp/inputs/$i.pdf"; done
# Starts it (after the targets of a group before it, when given) and waits
# until its replaying process has made its folder.
start() {
  "$replay" "$@" pdf "$tmp/inputs" >/dev/null 2>"$tmp/err" &
  parent=$!
  pids+=("$parent")
  child=
  for ((k = 0; k < 200; k++)); do
    child=$(pgrep -P "$parent")
    if [ -n "$child" ] && [ -n "$(left)" ] && [ -n "$(ls -A "$TMPDIR"/pv-fuzz-replay-* 2>/dev/null)" ]; then return 0; fi
    sleep 0.05
  done
  return 1
}

# 2. The replaying process crashes (as a failed check of a target ends it,
# by SIGABRT): the crash is passed on, the folder goes.
if start; then
  kill -ABRT "$child"
  wait "$parent"
  status=$?
  [ "$status" -eq 134 ] || fail "a crash of the replaying process gave status $status"
  grep -q "ended by signal 6" "$tmp/err" || fail "the crash was not told: $(tail -2 "$tmp/err")"
  [ -z "$(left)" ] || fail "a crash left: $(left)"
else
  fail "the replay did not start"
fi

# 3. The replay is stopped (CTest's or a person's stop). Before that: the
# targets of a group share one private folder (each used to make its own,
# and only the last one went at exit).
if start tiff "$source_dir/fuzz/corpus/tiff" -- jpeg "$source_dir/fuzz/corpus/jpeg" --; then
  sleep 0.5
  inner=$(ls -A "$TMPDIR"/pv-fuzz-replay-*/ | grep -c '^pv-fuzz-')
  [ "$inner" -eq 1 ] || fail "the targets of one replay made $inner private folders"
  kill -TERM "$parent"
  wait "$parent"
  status=$?
  [ "$status" -eq 143 ] || fail "a stopped replay gave status $status"
  [ -z "$(left)" ] || fail "a stopped replay left: $(left)"
else
  fail "the replay did not start"
fi

# 4. Killed outright, both processes: the folder stays until the next start
# of a fuzz program removes it. A folder of a running process, and one of
# another user's form, stay.
if start; then
  kill -KILL "$parent" "$child"
  wait "$parent" 2>/dev/null
  for ((k = 0; k < 50; k++)); do kill -0 "$child" 2>/dev/null || break; sleep 0.05; done
  [ -n "$(left)" ] || fail "a killed replay left nothing: the test cannot tell"
  mkdir "$TMPDIR/pv-fuzz-pdf-$$-keepme" "$TMPDIR/pv-fuzz-pdf-other"
  "$replay" png "$source_dir/fuzz/corpus/png" >/dev/null 2>&1 || fail "the next replay failed"
  [ "$(left | tr '\n' ' ')" = "pv-fuzz-pdf-$$-keepme pv-fuzz-pdf-other " ] ||
    fail "after the next start: $(left | tr '\n' ' ') (wanted only the folders of a running process and of another form)"
else
  fail "the replay did not start"
fi

if ((failures)); then
  echo "$failures failures"
  exit 1
fi
echo "fuzz temporary folders: every way of ending leaves none"
