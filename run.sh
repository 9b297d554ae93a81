#!/usr/bin/env bash
# Installs what is missing, builds the release program and starts it in
# demo/, on a writable copy of Freedoom's DOOM2.WAD, with Freedoom's FM
# instrument bank (its GENMIDI lump) as demo/GENMIDI.OP2.
set -euo pipefail
cd "$(dirname "$0")"
tools/install-deps.sh --run
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DZEB_TESTS=OFF -DZEB_BENCH=OFF >/dev/null
cmake --build build/release -j"$(nproc)" >/dev/null
mkdir -p demo
[ -f demo/DOOM2.WAD ] || { cp /usr/share/games/doom/freedoom2.wad demo/DOOM2.WAD; chmod u+w demo/DOOM2.WAD; }
if [ ! -f demo/GENMIDI.OP2 ]; then
  wad=/usr/share/games/doom/freedoom2.wad
  # The lump's directory record is the last place its name stands in the file.
  at=$(LC_ALL=C grep -obUaP 'GENMIDI\x00' "$wad" | tail -1 | cut -d: -f1)
  if [ -n "$at" ]; then
    read -r offset size < <(od -An -t u4 -j $((at - 8)) -N 8 "$wad")
    dd if="$wad" of=demo/GENMIDI.OP2 iflag=skip_bytes,count_bytes bs=64k skip="$offset" count="$size" status=none
  fi
fi
cd demo
exec ../build/release/zeb "$@"
