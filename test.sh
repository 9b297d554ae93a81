#!/usr/bin/env bash
# Installs what is missing, builds with the sanitizers and runs every test.
set -euo pipefail
cd "$(dirname "$0")"
tools/install-deps.sh
# No include may run up the folders' layers.
tools/check_layers.py
jobs=$(nproc)
cmake -S . -B build/test -DCMAKE_BUILD_TYPE=Debug -DZEB_SANITIZE=ON -DZEB_BENCH=OFF >/dev/null
cmake --build build/test -j"$jobs"
cd build/test
ctest --output-on-failure -j"$jobs" "$@"
# Short fuzzing runs of every target in fuzz/run.sh, sharing one time
# budget however many targets there are.
cd ../..
ZEB_FUZZ_TOTAL=${ZEB_FUZZ_TOTAL:-120} fuzz/run.sh
