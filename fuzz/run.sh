#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (ASan + UBSan) and runs each for a
# few seconds on a seed corpus. Usage: fuzz/run.sh [seconds per target]
set -euo pipefail
seconds=${1:-15}
cd "$(dirname "$0")/.."
if ! command -v clang++ >/dev/null; then
  echo "fuzz: clang++ is not installed; skipped"
  exit 0
fi
targets=(picture_drawer_fuzzer gif_reader_fuzzer pcx_reader_fuzzer razodar_pcx_fuzzer wad_directory_fuzzer batch_fuzzer
  sound_reader_fuzzer texture_reader_fuzzer music_score_fuzzer pwad_batch_fuzzer)
build="$PWD/build/fuzz"
cmake -S . -B "$build" -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Debug \
  -DZEB_SANITIZE=ON -DZEB_FUZZ=ON -DZEB_TESTS=OFF -DZEB_BENCH=OFF >/dev/null
cmake --build "$build" -j2 --target "${targets[@]}" >/dev/null
rm -rf "$build/seeds"
/usr/bin/python3 fuzz/make_seeds.py "$build/seeds" /usr/share/games/doom/freedoom2.wad
for target in "${targets[@]}"; do
  mkdir -p "$build/corpus/$target"
  echo "fuzz: $target for ${seconds}s"
  # New inputs go to the first folder; the seeds stay as they are. The
  # targets work in a folder of their own, so the paths are absolute.
  (cd "$build" && "./$target" -max_total_time="$seconds" -max_len=16384 -timeout=10 \
    -artifact_prefix="$build/$target-" "$build/corpus/$target" "$build/seeds/$target" 2>"$target.log") || {
    tail -40 "$build/$target.log"
    echo "fuzz: $target failed; the input is in $build"
    exit 1
  }
  grep -E "^#[0-9]+.*DONE|Done [0-9]+ runs" "$build/$target.log" | tail -1 || true
done
