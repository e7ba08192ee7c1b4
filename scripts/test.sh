#!/usr/bin/env bash
# Sets up the machine, builds Kivo with its tests and runs every test, then
# builds the program optimised, as the run command does.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh
export QT_QPA_PLATFORM=offscreen
jobs=$(nproc 2>/dev/null || echo 2)

cmake --preset dev
cmake --build --preset dev -j "$jobs"

# Fuzz the IM frame decoder for a bounded number of inputs, where clang and
# its fuzzer runtime are installed. A crash or sanitizer report fails the run.
if command -v clang++ >/dev/null 2>&1; then
  CC=clang CXX=clang++ cmake -S . -B build/fuzz -G Ninja -DKIVO_BUILD_FUZZ=ON \
    -DKIVO_BUILD_TESTS=OFF -DKIVO_BUILD_BENCH=OFF >/dev/null
  cmake --build build/fuzz -j "$jobs" --target fuzz_im_frame
  fuzz_work=$(mktemp -d)
  trap 'rm -rf "$fuzz_work"' EXIT
  # New inputs go to the scratch folder; the seed corpus stays as committed.
  if build/fuzz/fuzz/fuzz_im_frame -runs=200000 -max_len=4096 -timeout=10 \
      -rss_limit_mb=2048 "$fuzz_work" fuzz/corpus/im_frame >build/fuzz/fuzz.log 2>&1; then
    echo "fuzz_im_frame: $(grep -E '^Done' build/fuzz/fuzz.log)"
  else
    tail -n 60 build/fuzz/fuzz.log
    echo "fuzz_im_frame: failed (log: build/fuzz/fuzz.log)"
    exit 1
  fi
fi

# Fuzz every record reader and the encrypted message-text format for a
# bounded number of inputs, from the small seed corpus in fuzz/corpus/records.
if command -v clang++ >/dev/null 2>&1; then
  CC=clang CXX=clang++ cmake -S . -B build/fuzz -G Ninja -DKIVO_BUILD_FUZZ=ON \
    -DKIVO_BUILD_TESTS=OFF -DKIVO_BUILD_BENCH=OFF >/dev/null
  cmake --build build/fuzz -j "$jobs" --target fuzz_records
  records_work=$(mktemp -d)
  if build/fuzz/fuzz/fuzz_records -runs=100000 -max_len=4096 -timeout=10 \
      -rss_limit_mb=2048 "$records_work" fuzz/corpus/records >build/fuzz/fuzz_records.log 2>&1; then
    echo "fuzz_records: $(grep -E '^Done' build/fuzz/fuzz_records.log)"
    rm -rf "$records_work"
  else
    tail -n 60 build/fuzz/fuzz_records.log
    echo "fuzz_records: failed (log: build/fuzz/fuzz_records.log)"
    rm -rf "$records_work"
    exit 1
  fi
fi

ctest --preset dev -j "$jobs"

# The core and services tests once more under AddressSanitizer and
# UndefinedBehaviorSanitizer, in their own build folder (build/asan: no UI
# tests, no benchmarks). A sanitizer report fails the test that made it.
cmake --preset asan >/dev/null
cmake --build --preset asan -j "$jobs"
ctest --preset asan -j "$jobs"

# The program optimised as the run command builds it (without debug
# information, in a folder of its own, to keep the check short): a fault
# such as a template used in one file and defined in another only shows when
# the optimiser inlines.
cmake -S . -B build/release-check -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -DNDEBUG" \
  -DKIVO_BUILD_TESTS=OFF -DKIVO_BUILD_BENCH=OFF >/dev/null
cmake --build build/release-check -j "$jobs" --target kivo
