#!/usr/bin/env python3
"""The layer check on small trees: what it lists, and how it exits."""
import pathlib
import subprocess
import sys
import tempfile

SCRIPT = pathlib.Path(__file__).resolve().parents[2] / "tools" / "check_layers.py"

# name, files {path: text}, extra arguments, expected exit, expected lines
CASES = [
    ("downward includes are clean",
     {"zeb/view/a.cpp": '#include "zeb/ui/screen.h"\n#include "zeb/view/a.h"\n#include "zeb/platform/pc_io.h"\n',
      "zeb/app/main.cpp": '#include "zeb/texture/t.h"\n#include <vector>\n'},
     [], 0, []),
    ("an upward include is listed and fails",
     {"zeb/view/a.cpp": '#include "zeb/browser/classify.h"\n',
      "zeb/core/b.h": '  #  include "zeb/ui/screen.h"\n'},
     [], 1,
     ['zeb/core/b.h: #  include "zeb/ui/screen.h" (core is below ui)',
      'zeb/view/a.cpp: #include "zeb/browser/classify.h" (view is below browser)',
      "2 includes run up the layers"]),
    ("report-only lists without failing",
     {"zeb/music/p.cpp": '#include "zeb/browser/d.h"\n'},
     ["--report-only"], 0,
     ['zeb/music/p.cpp: #include "zeb/browser/d.h" (music is below browser)',
      "1 includes run up the layers"]),
    ("the entry point at the top of zeb/ may include anything",
     {"zeb/main.cpp": '#include "zeb/app/startup.h"\n'},
     [], 0, []),
    ("a folder with no layer is named",
     {"zeb/attic/x.cpp": '#include "zeb/core/globals.h"\n'},
     [], 1,
     ['zeb/attic/x.cpp: #include "zeb/core/globals.h" (folder attic has no layer)',
      "1 includes run up the layers"]),
]


def main():
    failures = 0
    for name, files, extra, status, lines in CASES:
        with tempfile.TemporaryDirectory() as root:
            for path, text in files.items():
                target = pathlib.Path(root, path)
                target.parent.mkdir(parents=True, exist_ok=True)
                target.write_text(text)
            run = subprocess.run([sys.executable, str(SCRIPT), "--root", root, *extra],
                                 capture_output=True, text=True)
            got = run.stdout.splitlines()
            if run.returncode != status or got != lines:
                failures += 1
                print(f"FAIL {name}: exit {run.returncode}, output {got}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
