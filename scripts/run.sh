#!/usr/bin/env bash
# Sets up the machine, builds Kivo and starts it. Arguments go to the program.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh
cmake --preset release
cmake --build --preset release -j "$(nproc 2>/dev/null || echo 2)" --target kivo
exec ./build/release/src/kivo "$@"
