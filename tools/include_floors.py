#!/usr/bin/env python3
"""Orders the files of a source folder in floors by their includes.

A concept is a header and its source file together (form.h and form.cpp are
"form"). Concept A stands on concept B when either file of A includes B's
header. The floors put every concept above all it stands on; a cycle among
concepts leaves no such order, and is listed instead.

  tools/include_floors.py [--check] FOLDER...

FOLDER is relative to the repository's root (toolkit, runtime, ...); only
includes between concepts of the same folder count. With --check the exit
status is 1 when any folder has a cycle.
"""

import re
import sys
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.MULTILINE)


def concepts(folder):
    """{concept: set of concepts it includes} for the folder's own files."""
    files = sorted(p for p in (ROOT / folder).iterdir() if p.suffix in (".h", ".cpp"))
    names = {p.stem for p in files}
    graph = {name: set() for name in names}
    for path in files:
        for included in INCLUDE.findall(path.read_text()):
            target = Path(included)
            if target.parent.as_posix() == folder and target.stem in names and target.stem != path.stem:
                graph[path.stem].add(target.stem)
    return graph


def cycles(graph):
    """Strongly connected groups of more than one concept (Tarjan)."""
    index, low, stack, on_stack, groups = {}, {}, [], set(), []

    def visit(node):
        index[node] = low[node] = len(index)
        stack.append(node)
        on_stack.add(node)
        for target in sorted(graph[node]):
            if target not in index:
                visit(target)
                low[node] = min(low[node], low[target])
            elif target in on_stack:
                low[node] = min(low[node], index[target])
        if low[node] == index[node]:
            group = []
            while True:
                member = stack.pop()
                on_stack.discard(member)
                group.append(member)
                if member == node:
                    break
            if len(group) > 1:
                groups.append(sorted(group))

    sys.setrecursionlimit(10000)
    for node in sorted(graph):
        if node not in index:
            visit(node)
    return groups


def floors(graph):
    """Floor number of each concept: 0 for those that include none."""
    floor = {}

    def level(node):
        if node not in floor:
            floor[node] = 1 + max((level(t) for t in graph[node]), default=-1)
        return floor[node]

    for node in graph:
        level(node)
    return floor


def main(argv):
    check = "--check" in argv
    folders = [a.rstrip("/") for a in argv if a != "--check"]
    if not folders:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    failed = False
    for folder in folders:
        graph = concepts(folder)
        found = cycles(graph)
        print(f"{folder}/")
        if found:
            failed = True
            for group in found:
                print("  cycle: " + " <-> ".join(group))
            continue
        by_floor = {}
        for name, number in floors(graph).items():
            by_floor.setdefault(number, []).append(name)
        for number in sorted(by_floor):
            print(f"  {number}: " + " ".join(sorted(by_floor[number])))
    return 1 if check and failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
