#!/usr/bin/env python3
"""Fails when a file includes a folder of ours that its layer must not use.

  layers_point_one_way.py ROOT

The table is the architecture map's: the contract (show/) and the run-time
stand on nothing of ours, pictures on the run-time only, and the tools never
on the component layer or the window module, so they need no GTK.
"""

import re
import sys
from pathlib import Path

ALLOWED = {
    "show": {"show"},
    "runtime": {"runtime"},
    "imaging": {"imaging", "runtime"},
    "x11": {"x11"},
    "glib_support": {"glib_support"},
    "toolkit": {"toolkit", "imaging", "runtime", "show", "resources", "x11"},
    "ui": {"ui", "toolkit", "runtime", "show"},
    "app": {"app", "ui", "toolkit", "runtime", "show"},
    "check": {"check", "imaging", "runtime", "show"},
    "publish": {"publish", "check", "imaging", "runtime", "show", "glib_support"},
    "status": {"status", "check", "imaging", "runtime", "show", "x11", "glib_support"},
}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"/]+)/[^"]+"', re.MULTILINE)


def breaches(root):
    for layer, allowed in ALLOWED.items():
        for path in sorted((root / layer).rglob("*")):
            if path.suffix not in (".h", ".cpp"):
                continue
            for folder in INCLUDE.findall(path.read_text()):
                if folder in ALLOWED and folder not in allowed:
                    yield f"{path.relative_to(root)} includes {folder}/"


def main():
    found = list(breaches(Path(sys.argv[1])))
    for line in found:
        print(line)
    if not found:
        print("layers: every include points down")
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
