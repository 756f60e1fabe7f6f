#!/bin/bash
# The suites that share the process's state, run together in one process in
# an order that changes with every run (the program prints the seed:
# `--gtest_random_seed=N` repeats it): the suites matching the patterns, and
# every suite of the given test folders (found in their sources, so a new
# suite joins by itself).
#   shuffled_suites.sh <test program> <source folder> <patterns> <excluded> <folder>...
set -euo pipefail
program=$1 repo=$2 patterns=$3 excluded=$4
shift 4
filter=$patterns
for folder in "$@"; do
  suites=$(grep -hoE '^(TEST|TEST_F|TEST_P|TYPED_TEST)\([A-Za-z0-9_]+' "$repo/tests/$folder"/*.cpp |
           sed -E 's/.*\(//' | sort -u | sed 's/$/.*/' | paste -sd: -)
  [ -n "$suites" ] && filter+=":$suites"
done
exec "$program" --gtest_shuffle --gtest_brief=1 "--gtest_filter=$filter${excluded:+:-$excluded}"
