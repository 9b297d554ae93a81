#!/usr/bin/env python3
"""Lists every #include in zeb/ that runs from a lower folder to a higher one.

The folders stand in layers; a file may include its own folder and any folder
below it. Prints nothing and exits 0 when every include runs down; otherwise
lists the offenders and exits 1 (0 with --report-only, which only reports).
--root DIR checks DIR/zeb in place of this repository's.
"""
import pathlib
import re
import sys

# Bottom first. A folder may include only itself and the folders before it.
LAYERS = [
    "platform",  # the emulated PC
    "journal",  # the undo journal beside a WAD
    "core",  # the WAD directory, settings, the shared state, the run
    "lumps",  # the kinds of lumps and the header words they are known by
    "batch",  # the command-line operations on whole files
    "ui",  # screen, lists, line editor, file selector
    "sound",
    "music",
    "view",  # the viewers
    "browser",
    "image",
    "transfer",  # export and import
    "texture",  # the texture editor
    "folder",  # a whole WAD as a folder of sources and back (-x, -build)
    "app",  # the composition root: main, start-up, wiring
]
RANK = {name: i for i, name in enumerate(LAYERS)}
INCLUDE = re.compile(r'^\s*#\s*include\s+"zeb/([A-Za-z0-9_]+)/[^"]+"', re.MULTILINE)


def folder_of(path, root):
    parts = path.relative_to(root).parts
    # A file at the top of zeb/ (the entry point) belongs to the top floor.
    return parts[0] if len(parts) > 1 else LAYERS[-1]


def offenders(root):
    found = []
    for path in sorted(root.rglob("*")):
        if path.suffix not in (".cpp", ".h") or not path.is_file():
            continue
        source = folder_of(path, root)
        text = path.read_text(encoding="utf-8", errors="replace")
        for match in INCLUDE.finditer(text):
            target = match.group(1)
            if target == source:
                continue
            if source not in RANK or target not in RANK:
                unknown = source if source not in RANK else target
                found.append((path, f"{match.group(0).strip()} (folder {unknown} has no layer)"))
            elif RANK[target] > RANK[source]:
                found.append((path, f"{match.group(0).strip()} ({source} is below {target})"))
    return found


def main(argv):
    args = argv[1:]
    report_only = "--report-only" in args
    repo = pathlib.Path(__file__).resolve().parent.parent
    if "--root" in args:
        repo = pathlib.Path(args[args.index("--root") + 1]).resolve()
    root = repo / "zeb"
    found = offenders(root)
    for path, line in found:
        print(f"{path.relative_to(repo).as_posix()}: {line}")
    if found:
        print(f"{len(found)} includes run up the layers")
    return 1 if found and not report_only else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
