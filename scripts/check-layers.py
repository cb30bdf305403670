#!/usr/bin/env python3
"""Checks every include of a header of the tree by the layered folders, in either form
(`#include "pdf/x.h"`, `#include <pdf/x.h>`), against the layer order of docs/DEVELOPING.md
("## Layers"): a source may include its own folder and the folders of lower rows; folders that
share a row (the engines) include none of each other; the engines include of platform/ only the
headers that page lists, and those headers include only one another. A header in a `detail/` or
`testing/` folder is private to the folder that holds that folder: no source outside it
includes it, nor a header that includes it, however many headers lie between (the tests, which
lie in no layer, may).

    scripts/check-layers.py [ROOT]        # ROOT: the checkout (default: this script's checkout)

Prints one line per include that goes against the order and exits 1; exits 2 when the page's
table or list cannot be read, so that a rewritten page never turns the check off silently.
"""
import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s*(?:"([^"]+)"|<([^>]+)>)')
TICKED = re.compile(r"`([^`]+)`")


def fail_setup(text):
    print("check-layers: " + text)
    sys.exit(2)


def read_layers(page):
    """The rows of the layer table (lowest first, each a list of folders), the folders of the
    engines' row and the platform headers the engines may include."""
    try:
        with open(page, encoding="utf-8") as f:
            text = f.read()
    except OSError as e:
        fail_setup(f"cannot read {page}: {e}")
    section = re.search(r"^## Layers\n(.*?)(?=^## |\Z)", text, re.S | re.M)
    if not section:
        fail_setup(f'{page} has no "## Layers" section')
    rows, engines = [], None
    for line in section.group(1).splitlines():
        cells = [c.strip() for c in line.strip().strip("|").split("|")]
        if not line.startswith("| `") or len(cells) < 3:
            continue
        folders = [t for t in TICKED.findall(cells[0]) if t.endswith("/")]
        if not folders:
            continue
        rows.append(folders)
        if cells[2].startswith("the engines"):
            engines = folders
    if len(rows) < 2 or engines is None:
        fail_setup(f"{page}: the layer table or its engines' row cannot be read")
    sentence = re.search(r"The engines use nothing of `platform/` but(.*?)\n\n", section.group(1),
                         re.S)
    if not sentence:
        fail_setup(f"{page}: the list of the platform headers the engines use cannot be read")
    allowed = {t for t in TICKED.findall(sentence.group(1)) if re.fullmatch(r"platform/\S+\.h", t)}
    if not allowed:
        fail_setup(f"{page}: the list of the platform headers the engines use is empty")
    return rows, engines, allowed


def folder_of(path, rank):
    """The layered folder a path lies in (the longest one that prefixes it), or None."""
    best = None
    for folder in rank:
        if path.startswith(folder) and (best is None or len(folder) > len(best)):
            best = folder
    return best


def sources(root, folders):
    for top in folders:
        for base, dirs, files in os.walk(os.path.join(root, top)):
            dirs.sort()
            for name in sorted(files):
                if name.endswith((".h", ".cpp")):
                    full = os.path.join(base, name)
                    yield os.path.relpath(full, root).replace(os.sep, "/"), full


def includes(full, root=None):
    """The includes of a source, (line, target). An include in angle brackets counts when it
    names a header of the tree (`<pdf/x.h>`, not `<string>`); with no root every one does."""
    with open(full, encoding="utf-8", errors="replace") as f:
        for number, line in enumerate(f, 1):
            m = INCLUDE.match(line)
            if not m:
                continue
            if m.group(1) is not None:
                yield number, m.group(1)
            elif root is None or os.path.isfile(os.path.join(root, m.group(2))):
                yield number, m.group(2)


def reached(root, target, graph):
    """The headers of the tree that an include of `target` brings in, each with the chain of
    headers it comes through, the shortest: {header: [target, ..., header]}, nearest first."""
    out, todo = {}, [[target]]
    while todo:
        chain = todo.pop(0)
        header = chain[-1]
        if header not in graph:
            full = os.path.join(root, header)
            graph[header] = [t for _, t in includes(full, root)] if os.path.isfile(full) else []
        for nxt in graph[header]:
            if nxt not in out and nxt != target:
                out[nxt] = chain + [nxt]
                todo.append(chain + [nxt])
    return out


PRIVATE = re.compile(r"^(.*/)(?:detail|testing)/")


def private_owner(target):
    """The folder whose private header the include names (`pdf/` for `pdf/detail/x.h`), or
    None for a public header."""
    m = PRIVATE.match(target)
    return m.group(1) if m else None


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(
        os.path.dirname(os.path.abspath(__file__)))
    rows, engines, allowed = read_layers(os.path.join(root, "docs", "DEVELOPING.md"))
    rank = {folder: r for r, row in enumerate(rows) for folder in row}
    platform = rows[0][0]
    faults, checked, graph = [], 0, {}
    for rel, full in sources(root, [f for row in rows for f in row]):
        here = folder_of(rel, rank)
        for number, target in includes(full, root):
            checked += 1
            there = folder_of(target, rank)
            where = f"{rel}:{number}: includes {target}"
            owner = private_owner(target)
            public_header = rel.endswith(".h") and private_owner(rel) is None
            if owner is not None and not rel.startswith(owner):
                faults.append(f"{where}: a header private to {owner}")
            elif owner is not None and public_header:
                faults.append(f"{where}: a public header that brings in a header private to "
                              f"{owner} (any source may include it): move it below a detail/ "
                              "folder")
            elif there is None:
                faults.append(f"{where}, which lies in no layer")
            elif rank[there] > rank[here]:
                faults.append(f"{where}: {there} lies above {here}")
            elif rank[there] == rank[here] and there != here:
                faults.append(f"{where}: {here} and {there} are peers and include none of "
                              "each other")
            elif here in engines and there == platform and target not in allowed:
                faults.append(f"{where}: the engines use only "
                              + ", ".join(sorted(allowed)) + " of " + platform)
            elif rel in allowed and target not in allowed:
                faults.append(f"{where}: a header the engines use includes only the others of "
                              "that list")
            else:
                # A private header that a public one brings in is as private.
                for header, chain in reached(root, target, graph).items():
                    owner = private_owner(header)
                    if owner is None or (rel.startswith(owner) and not public_header):
                        continue
                    faults.append(f"{where}, which brings in {header} (through "
                                  + " > ".join(chain) + f"): a header private to {owner}"
                                  + ("" if not rel.startswith(owner) else
                                     ", in a public header: move it below a detail/ folder"))
                    break
    if checked == 0:
        print(f"check-layers: no include found below {root}: nothing checked")
        return 2
    for fault in faults:
        print(fault)
    print(f"check-layers: {checked} includes checked, {len(faults)} against the layer order")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
