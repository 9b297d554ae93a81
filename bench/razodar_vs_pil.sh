#!/usr/bin/env bash
# Builds razodar (Release) and compares it with PIL on every sprite of
# freedoom2.wad as zeb's PCX export writes them: razodar decodes and shows
# each file to the screenshot sink, PIL opens and converts each to RGB.
# Prints processor times and the ratio PIL / razodar (above 1: razodar is faster).
set -euo pipefail
cd "$(dirname "$0")/.."
build=build/bench
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DZEB_TESTS=OFF -DZEB_BENCH=OFF >/dev/null
cmake --build "$build" -j2 --target razodar >/dev/null
/usr/bin/python3 bench/razodar_vs_pil.py "$build/razodar" "${1:-5}"
