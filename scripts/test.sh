#!/usr/bin/env bash
# Sets up the machine, builds Kivo with its tests under AddressSanitizer and
# UndefinedBehaviorSanitizer and runs every test, fuzzes the IM frame decoder
# and the record readers, then builds the program, the demo server and the
# benchmarks optimised, as the run command does. At the end, also after a
# failure, it prints each stage's wall and CPU time.
set -euo pipefail
cd "$(dirname "$0")/.."

. scripts/stage_times.sh
trap print_stage_times EXIT

jobs=$(nproc 2>/dev/null || echo 2)
export QT_QPA_PLATFORM=offscreen

quiet() { "$@" >/dev/null; }

stage "setup" bash scripts/setup.sh

# Every test, in one build: Debug with both sanitizers (the dev preset). A
# sanitizer report fails the test that made it.
stage "dev configure" quiet cmake --preset dev
stage "dev build (ASan+UBSan)" cmake --build --preset dev -j "$jobs" --target kivo_tests
stage "dev tests" ctest --preset dev -j "$((jobs * 2))"

# Fuzz the IM frame decoder and every record reader for a bounded number of
# inputs each. New inputs go to a scratch folder; the seed corpora stay as
# committed. A crash or sanitizer report fails the run.
fuzz() {
  local name=$1 runs=$2 corpus=$3 work log=build/fuzz/$1.log rc=0
  work=$(mktemp -d)
  "build/fuzz/fuzz/$name" -runs="$runs" -max_len=4096 -timeout=10 -rss_limit_mb=2048 \
    "$work" "$corpus" >"$log" 2>&1 || rc=$?
  rm -rf "$work"
  if [ "$rc" -ne 0 ]; then
    tail -n 60 "$log"
    echo "$name: failed (log: $log)"
    return 1
  fi
  echo "$name: $(grep -E '^Done' "$log")"
}
stage "fuzz configure" quiet cmake --preset fuzz
stage "fuzz build (clang)" cmake --build --preset fuzz -j "$jobs"
stage "fuzz_im_frame 200000 runs" fuzz fuzz_im_frame 200000 fuzz/corpus/im_frame
stage "fuzz_records 100000 runs" fuzz fuzz_records 100000 fuzz/corpus/records

# The program, the demo server and the benchmarks optimised, in the folder
# the run command uses: a fault such as a template used in one file and
# defined in another only shows when the optimiser inlines.
stage "release configure" quiet cmake --preset release
stage "release build" cmake --build --preset release -j "$jobs"
