#!/usr/bin/env bash
# Builds the image codec benchmark (Release), runs it and PIL on the same
# images, and prints processor time and size ratios (PIL / ZEB: above 1
# means ZEB is faster or smaller).
set -euo pipefail
cd "$(dirname "$0")/.."
build=build/bench
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DZEB_TESTS=OFF -DZEB_BENCH=ON >/dev/null
cmake --build "$build" -j2 --target image_codecs >/dev/null
"$build/image_codecs" --benchmark_format=json --benchmark_out="$build/image_codecs.json" \
  --benchmark_out_format=json >/dev/null
/usr/bin/python3 bench/pil_codecs.py >"$build/pil_codecs.json"
/usr/bin/python3 - "$build/image_codecs.json" "$build/pil_codecs.json" <<'PY'
import json, sys
zeb = {b["name"].replace("BM_", ""): b for b in json.load(open(sys.argv[1]))["benchmarks"]}
pil = json.load(open(sys.argv[2]))
unit = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}
names = {"0": "noise", "1": "one colour", "2": "TITLEPIC"}
print("%-30s %12s %12s %7s %10s %10s %7s" % ("case", "ZEB", "PIL", "speed", "ZEB bytes", "PIL bytes", "size"))
for key, p in pil.items():
    z = zeb.get(key)
    if z is None:
        continue
    seconds = z["cpu_time"] * unit[z["time_unit"]]
    label = key.split("/")[0] + ("" if "/" not in key else " " + names[key.split("/")[1]])
    line = "%-30s %10.1fus %10.1fus %6.2fx" % (label, seconds * 1e6, p["seconds"] * 1e6, p["seconds"] / seconds)
    if "bytes" in p:
        line += " %10d %10d %6.2fx" % (z["bytes"], p["bytes"], p["bytes"] / z["bytes"])
    print(line)
d = zeb["DrawAllPictures"]
print("DrawAllPictures: %d pictures of freedoom2.wad in %.1f ms (%.2f us each)\n" % (
    d["pictures"], d["cpu_time"] * unit[d["time_unit"]] * 1e3,
    d["cpu_time"] * unit[d["time_unit"]] * 1e6 / d["pictures"]))
PY
