#!/usr/bin/env bash
# Builds the libFuzzer targets (every fuzz/*_fuzzer.cpp) with clang, ASan and
# UBSan, optimised as fuzzing wants it, and runs each on its seed corpus.
#
#   fuzz/run.sh [seconds per target] [target ...]
#
# Without targets every one runs. Without seconds: ZEB_FUZZ_SECONDS per
# target, else ZEB_FUZZ_TOTAL seconds shared by all targets (at least 5
# each), else 15 per target. A campaign is a long run, e.g.
# `fuzz/run.sh 3600 music_score_fuzzer`; what libFuzzer finds stays in
# build/fuzz/corpus/<target> for the next run.
set -euo pipefail
cd "$(dirname "$0")/.."
if ! command -v clang++ >/dev/null; then
  echo "fuzz: clang++ is not installed; skipped"
  exit 0
fi

seconds=""
if [[ $# -gt 0 && $1 =~ ^[0-9]+$ ]]; then
  seconds=$1
  shift
fi
if [[ $# -gt 0 ]]; then
  targets=("$@")
else
  targets=()
  for source in fuzz/*_fuzzer.cpp; do
    name=$(basename "$source" .cpp)
    targets+=("$name")
  done
fi
for target in "${targets[@]}"; do
  if [[ ! -f fuzz/$target.cpp ]]; then
    echo "fuzz: no target $target (fuzz/$target.cpp)"
    exit 1
  fi
done
if [[ -z $seconds ]]; then
  if [[ -n ${ZEB_FUZZ_SECONDS:-} ]]; then
    seconds=$ZEB_FUZZ_SECONDS
  elif [[ -n ${ZEB_FUZZ_TOTAL:-} ]]; then
    seconds=$((ZEB_FUZZ_TOTAL / ${#targets[@]}))
    if ((seconds < 5)); then seconds=5; fi
  else
    seconds=15
  fi
fi

build="$PWD/build/fuzz"
launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
# -O1: several times the executions of an unoptimised build, with the
# sanitizers' reports as exact as ever.
cmake -S . -B "$build" -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_C_FLAGS_DEBUG="-g -O1" -DCMAKE_CXX_FLAGS_DEBUG="-g -O1" "${launcher[@]}" \
  -DZEB_SANITIZE=ON -DZEB_FUZZ=ON -DZEB_TESTS=OFF -DZEB_BENCH=OFF >/dev/null
cmake --build "$build" -j2 --target "${targets[@]}" >/dev/null
rm -rf "$build/seeds"
/usr/bin/python3 fuzz/make_seeds.py "$build/seeds" /usr/share/games/doom/freedoom2.wad
for target in "${targets[@]}"; do
  # A target without seeds of its own starts from nothing.
  mkdir -p "$build/corpus/$target" "$build/seeds/$target"
  echo "fuzz: $target for ${seconds}s"
  # New inputs go to the first folder; the seeds stay as they are. The
  # targets work in a folder of their own, so the paths are absolute. The
  # log (libFuzzer writes to stderr) goes through a pipe: a file-size limit
  # that a target sets for its operations cannot cut it there.
  (cd "$build" && { "./$target" -max_total_time="$seconds" -max_len=16384 -timeout=10 \
    -artifact_prefix="$build/$target-" "$build/corpus/$target" "$build/seeds/$target" 2>&1 1>&3 |
    cat >"$target.log"; } 3>&1) || {
    tail -40 "$build/$target.log"
    echo "fuzz: $target failed; the input is in $build"
    exit 1
  }
  # libFuzzer's last words; without them the log was cut short and what
  # happened after that point is unknown.
  if ! grep -qE "^Done [0-9]+ runs" "$build/$target.log"; then
    tail -5 "$build/$target.log"
    echo "fuzz: $target's log lacks its closing \"Done ... runs\" line: it was cut short ($build/$target.log)"
    exit 1
  fi
  grep -E "^#[0-9]+.*DONE|Done [0-9]+ runs" "$build/$target.log" | tail -1 || true
done
