#!/usr/bin/env bash
# The compiler cache as the build runs it (the launcher command CMake gives
# the compilers) must never hand out an object compiled from other header
# text than the one it is filed under. Checkouts are merged and switched
# while builds run: a header that changes in the middle of a compile must
# not leave behind a cache entry that a later build with the old (or the
# new) text takes. An object that reads a service table with another
# layout than the one that filled it calls the wrong routine.
#
#   tests/scripts/ccache_header_change.sh <launcher command...>
#
# The header's text changes at the two moments inside one cached compile:
# after the preprocessor read it (before the compiler proper runs), and
# after the preprocessor ran but before the cache looked at the header.
# Each time, later builds with the old and with the new text must see the
# structure's size of their own text. Exits 77 (skipped) when the build
# runs without a compiler cache or clang++ is missing.
set -euo pipefail
[ $# -gt 0 ] || exit 77
command -v clang++ >/dev/null || exit 77
launcher=("$@")

tmp=$(mktemp -d "${TMPDIR:-/tmp}/ccache-header-change.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
cd "$tmp"
export CCACHE_DIR="$tmp/cache"  # a cache of its own, the developer's stays as it is

old() { printf 'struct Table { void* a; void* b; };\n' >table.h; }
new() { printf 'struct Table { void* a; void* b; void* c; void* d; };\n' >table.h; }
printf '#include "table.h"\nint seen() { return int(sizeof(Table)); }\n' >user.cpp
printf '#include <cstdio>\nint seen();\nint main() { std::printf("%%d\\n", seen()); }\n' >main.cpp
clang++ -c main.cpp -o main.o

# A compiler that changes the header at the moment given (the cache runs it
# once with -E for the preprocessor, once to compile).
cat >compiler <<'SH'
#!/usr/bin/env bash
moment=$(cat "$(dirname "$0")/moment")
for a in "$@"; do
  if [ "$a" = -E ]; then
    clang++ "$@"
    status=$?
    [ "$moment" = after-preprocessor ] && printf 'struct Table { void* a; void* b; void* c; void* d; };\n' >table.h
    exit $status
  fi
done
[ "$moment" = before-compile ] && printf 'struct Table { void* a; void* b; void* c; void* d; };\n' >table.h
exec clang++ "$@"
SH
chmod +x compiler

# Compiles user.cpp through the launcher and prints the size the object saw.
build() {
  "${launcher[@]}" ./compiler -O2 -c user.cpp -o user.o
  clang++ main.o user.o -o probe
  ./probe
}
failed=0
check() {
  local what=$1 got=$2 want=$3
  echo "ccache-header-change: $what: $got"
  [ "$got" = "$want" ] || { echo "ccache-header-change: $what: expected $want" >&2; failed=1; }
}
for moment in before-compile after-preprocessor; do
  rm -rf "$CCACHE_DIR"
  old
  sleep 1.1  # the header older than the compile that follows
  echo "$moment" >moment
  build >/dev/null
  echo none >moment
  old
  sleep 1.1
  check "$moment: a build with the old header" "$(build)" 16
  new
  sleep 1.1
  check "$moment: a build with the new header" "$(build)" 32
done
exit $failed
