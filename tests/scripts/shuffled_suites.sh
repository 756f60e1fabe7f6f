#!/bin/bash
# The suites that share the process's state, run together in one process in
# an order that changes with every run (the seed is printed first;
# PV_SHUFFLE_SEED=N repeats it): the suites matching the patterns, and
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
# The seed is chosen here and printed first, so a failed order can be run
# again (PV_SHUFFLE_SEED=N repeats it).
seed=${PV_SHUFFLE_SEED:-$((RANDOM % 99999 + 1))}
echo "shuffled_suites: --gtest_random_seed=$seed"
exec "$program" --gtest_shuffle "--gtest_random_seed=$seed" --gtest_brief=1 "--gtest_filter=$filter${excluded:+:-$excluded}"
