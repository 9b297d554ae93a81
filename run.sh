#!/usr/bin/env bash
# Installs what is missing, builds the release program and starts it in
# demo/, on a writable copy of Freedoom's DOOM2.WAD.
set -euo pipefail
cd "$(dirname "$0")"
tools/install-deps.sh --run
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DZEB_TESTS=OFF -DZEB_BENCH=OFF >/dev/null
cmake --build build/release -j"$(nproc)" >/dev/null
mkdir -p demo
[ -f demo/DOOM2.WAD ] || { cp /usr/share/games/doom/freedoom2.wad demo/DOOM2.WAD; chmod u+w demo/DOOM2.WAD; }
cd demo
exec ../build/release/zeb "$@"
