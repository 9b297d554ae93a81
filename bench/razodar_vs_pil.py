"""razodar against PIL on the same folder of PCX files (Freedoom's sprites
as zeb exports them), in one run. Usage: razodar_vs_pil.py RAZODAR [rounds]

razodar: the whole program over '*.pcx' with no keys (the end of the input
stands for them), each shown screen saved as PNG. PIL: Image.open and
convert("RGB") of each file. The best of the rounds counts for each."""
import os
import resource
import shutil
import subprocess
import sys
import tempfile
import time

from PIL import Image

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "tests", "tools"))
import razodar_pictures  # noqa: E402

razodar = os.path.abspath(sys.argv[1])
rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 5
scratch = tempfile.mkdtemp(dir="/dev/shm" if os.access("/dev/shm", os.W_OK) else None)
try:
    pictures = os.path.join(scratch, "sprites")
    razodar_pictures.sprites(pictures)
    names = sorted(os.listdir(pictures))
    paths = [os.path.join(pictures, n) for n in names]

    def children_cpu():
        usage = resource.getrusage(resource.RUSAGE_CHILDREN)
        return usage.ru_utime + usage.ru_stime

    ours = []
    for r in range(rounds):
        shots = os.path.join(scratch, "shots%d" % r)
        os.mkdir(shots)
        env = dict(os.environ, RAZODAR_SCREENSHOT=shots)
        before = children_cpu()
        subprocess.run([razodar, "*.pcx"], cwd=pictures, env=env, stdin=subprocess.DEVNULL, check=True)
        ours.append(children_cpu() - before)
        if len(os.listdir(shots)) != len(names):
            sys.exit("razodar showed %d of %d files" % (len(os.listdir(shots)), len(names)))
        shutil.rmtree(shots)

    theirs = []
    for r in range(rounds):
        before = time.process_time()
        for p in paths:
            Image.open(p).convert("RGB")
        theirs.append(time.process_time() - before)

    a, b = min(ours), min(theirs)
    print("%d PCX files (Freedoom sprites as zeb exports them)" % len(names))
    print("razodar decode + show to PNG screenshots: %8.1f ms (%.1f us a file)" % (a * 1e3, a * 1e6 / len(names)))
    print("PIL open + convert to RGB:                %8.1f ms (%.1f us a file)" % (b * 1e3, b * 1e6 / len(names)))
    print("ratio PIL / razodar: %.2fx" % (b / a))
finally:
    shutil.rmtree(scratch, ignore_errors=True)
