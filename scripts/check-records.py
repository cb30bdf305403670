#!/usr/bin/env python3
"""Checks that only records/ writes or reads the bytes of the system's own records (the rule of
docs/DEVELOPING.md, "## The records module"): the folders above records/ in the layer table
compose a record's values and hand them to records/, which names the files, joins the fields,
ends the lines and splits a file's text into lines. A source above records/ fails on

  - a receipt's name spelled by hand: a string literal holding ".001", ".002" or ".003"
    (records::receiptPath and the receipt endings name them);
  - a CSV row or a column-name line given its line end by hand (`csvLine + kCrLf`), or a
    column-name line taken at all (`batchCsvHeader()`): the CSV files of records/ write both;
  - a metadata record's text split into its fields by hand (`vb::Split(extended.record, ";")`):
    records::MetadataRecord and records::ExtendedMetadata answer its fields;
  - a GU file's name, first line or document line composed outside the GU file's writer
    (`guFirstLine(`, a literal ".GU");
  - a text split into lines by `Split` at a line end (`vb::Split(text, "\\r\\n")`), or a file's
    text split into lines by hand: a definition that reads a file whole (`readAll(`,
    `readGuarded(`) and finds a line end in a text (`.find('\\n'`, `.find("\\r\\n"`,
    `getline(`): records::splitLines is the one way.

    scripts/check-records.py [ROOT]        # ROOT: the checkout (default: this script's checkout)

Prints one line per place and exits 1; exits 2 when the layer table names no folder above
records/, so that a rewritten page never turns the check off silently.
"""
import importlib.util
import os
import re
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
_spec = importlib.util.spec_from_file_location("check_layers", os.path.join(HERE, "check-layers.py"))
layers = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(layers)

RECORDS = "records/"

# (what the line does, the pattern, what to use instead), over code without comments and with
# the strings kept.
MARKERS = [
    ("spells a receipt's name", re.compile(r'"[^"\n]*\.00[123]"'),
     "records::receiptPath or the receipt endings of records/receipt.h"),
    ("ends a CSV line by hand",
     re.compile(r'(?:\bcsvLine\b|CsvHeader\s*\(\s*\))\s*\+\s*(?:(?:records::)?kCrLf\b|"\\r\\n")'),
     "the CSV files of records/csv_row.h"),
    ("takes a CSV column-name line", re.compile(r"\b(?:batch|general)CsvHeader\s*\("),
     "the CSV files of records/csv_row.h, which write it"),
    ("splits a metadata record by hand",
     re.compile(r"\bSplit\s*\(\s*[\w.>\-]*\b(?:record|recordLine\s*\(\s*\))(?![\w(])"),
     "the fields of records::MetadataRecord or records::ExtendedMetadata"),
    ("composes a GU file's bytes", re.compile(r'\bguFirstLine\s*\(|"[^"\n]*\.GU"'),
     "records::GuFile and records::guFileName"),
    ("splits a text into lines by hand",
     re.compile(r'\bSplit\s*\([^;]*,\s*(?:"\\r\\n"|"\\n"|"\\r"|(?:records::)?kCrLf|vbCrLf|vbLf)'
                r'\s*[,)]'),
     "records::splitLines"),
]
READS_WHOLE = re.compile(r"\b(?:readAll|readGuarded)\s*\(")
LINE_END = re.compile(r"""\.find\s*\(\s*(?:'\\[rn]'|"\\r\\n"|"\\n")|\bgetline\s*\(""")


def code_of(text):
    """The text with its comments blanked (strings and character literals kept, lines kept)."""
    out, i, n = [], 0, len(text)
    while i < n:
        c = text[i]
        if text.startswith("//", i):
            j = text.find("\n", i)
            j = n if j < 0 else j
            out.append(" " * (j - i))
            i = j
        elif text.startswith("/*", i):
            j = text.find("*/", i + 2)
            j = n if j < 0 else j + 2
            out.append(re.sub(r"[^\n]", " ", text[i:j]))
            i = j
        elif c in "\"'":
            j = i + 1
            while j < n and text[j] != c and text[j] != "\n":
                j += 2 if text[j] == "\\" else 1
            out.append(text[i:j + 1])
            i = j + 1
        else:
            out.append(c)
            i += 1
    return "".join(out)


def definitions(code):
    """The top-level definitions of a source as (first line, text): each begins at a line that
    starts in the first column with code (the lines inside a definition are indented)."""
    starts = [m.start() for m in re.finditer(r"^(?![\s}#]|namespace\b)\S", code, re.M)]
    starts.append(len(code))
    for a, b in zip(starts, starts[1:]):
        yield code.count("\n", 0, a) + 1, code[a:b]


def faults_of(rel, code):
    faults = []
    for what, pattern, instead in MARKERS:
        for m in pattern.finditer(code):
            line = code.count("\n", 0, m.start()) + 1
            faults.append(f"{rel}:{line}: {what} ({m.group(0).strip()}): use {instead}")
    for first, text in definitions(code):
        if not READS_WHOLE.search(text):
            continue
        for m in LINE_END.finditer(text):
            line = first + text.count("\n", 0, m.start())
            faults.append(f"{rel}:{line}: splits a file's text into lines by hand "
                          f"({m.group(0).strip()}): use records::splitLines")
    return faults


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(HERE)
    rows, engines, _ = layers.read_layers(os.path.join(root, "docs", "DEVELOPING.md"))
    order = [f for row in rows for f in row]
    if RECORDS not in order:
        layers.fail_setup(f"the layer table names no {RECORDS}")
    above = [f for row in rows[[RECORDS in r for r in rows].index(True) + 1:] for f in row]
    if not above:
        layers.fail_setup(f"the layer table names no folder above {RECORDS}")
    faults, checked = [], 0
    for rel, full in layers.sources(root, above):
        if any(rel.startswith(e) for e in engines):
            continue  # an engine below print/ (print/barcode/) lies below records/
        checked += 1
        with open(full, encoding="utf-8", errors="replace") as f:
            faults += faults_of(rel, code_of(f.read()))
    for fault in faults:
        print(fault)
    print(f"check-records: {checked} sources checked, {len(faults)} handling record bytes "
          "outside records/")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
