#!/usr/bin/python3
# Prints what qpdf reads from a PDF file about its annotations, named destinations, images,
# patterns and attachments, one fact per line, for the engine's tests:
#   p<n> <Subtype> Key=value ...      one annotation of page n (keys sorted, /Type and /P left out)
#   dest <name> [p<n>,view...]        one entry of the catalog's /Dests
#   image p<n> <name> <w>x<h> <object>
#   pattern <name> <rendered pattern dictionary>
#   attachment <name> <the /Filespec dictionary as rendered>
# References are followed (a page becomes p<n>, a stream becomes stream(<dict>:<data>) with its
# decoded data as Latin-1 text, control characters and backslashes escaped as in C); strings are shown
# as their bytes in Latin-1.
import base64
import json
import subprocess
import sys

raw = subprocess.run(["qpdf", "--json=2", "--json-stream-data=inline", "--decode-level=generalized",
                      sys.argv[1]], check=True, capture_output=True).stdout
j = json.loads(raw)
objects = j["qpdf"][1]
page_of = {p["object"]: p["pageposfrom1"] for p in j["pages"]}


def is_ref(v):
    return isinstance(v, str) and v.endswith(" R") and v[:1].isdigit()


def text(v):
    if v.startswith("u:"):
        return v[2:]
    if v.startswith("b:"):
        return bytes.fromhex(v[2:]).decode("latin-1")
    return v


def escaped(data):
    out = []
    for ch in data:
        if ch == "\\":
            out.append("\\\\")
        elif ch == "\n":
            out.append("\\n")
        elif ch == "\r":
            out.append("\\r")
        elif ord(ch) < 0x20:
            out.append("\\x%02x" % ord(ch))
        else:
            out.append(ch)
    return "".join(out)


def render(v, depth=0):
    if is_ref(v):
        if v in page_of:
            return "p%d" % page_of[v]
        o = objects.get("obj:" + v)
        if o is None:
            return "missing(" + v + ")"
        if depth > 6:
            return v
        if "stream" in o:
            data = escaped(base64.b64decode(o["stream"].get("data", "")).decode("latin-1"))
            return "stream(" + render(o["stream"]["dict"], depth + 1) + ":" + data + ")"
        return render(o["value"], depth + 1)
    if isinstance(v, list):
        return "[" + ",".join(render(x, depth) for x in v) + "]"
    if isinstance(v, dict):
        keys = sorted(k for k in v if k not in ("/Length", "/Filter", "/DecodeParms"))
        return "{" + ",".join(k + ":" + render(v[k], depth) for k in keys) + "}"
    if isinstance(v, str):
        return text(v)
    if v is True:
        return "true"
    if v is False:
        return "false"
    return json.dumps(v)


def value(ref):
    o = objects.get("obj:" + ref, {})
    return o.get("value", o.get("stream", {}).get("dict", {}))


trailer = objects.get("trailer", {}).get("value", {})
catalog = value(trailer["/Root"]) if "/Root" in trailer else {}
dests = catalog.get("/Dests")
if is_ref(dests):
    dests = value(dests)
dests = dests or {}

for page in j["pages"]:
    n = page["pageposfrom1"]
    annots = value(page["object"]).get("/Annots", [])
    if is_ref(annots):
        annots = value(annots)
    for a in annots:
        d = value(a) if is_ref(a) else a
        parts = ["p%d" % n, render(d.get("/Subtype", "?"))[1:]]
        for k in sorted(d):
            if k in ("/Type", "/Subtype", "/P"):
                continue
            shown = render(d[k])
            if k == "/Dest" and isinstance(d[k], str) and d[k] in dests:
                shown = d[k] + "->" + render(dests[d[k]])
            parts.append(k[1:] + "=" + shown)
        print(" ".join(parts))
    for img in page.get("images", []):
        print("image p%d %s %dx%d %s" % (n, img["name"], img["width"], img["height"], img["object"]))

for name in sorted(dests):
    print("dest " + name + " " + render(dests[name]))

resources = value(j["pages"][0]["object"]).get("/Resources") if j["pages"] else None
if is_ref(resources):
    resources = value(resources)
patterns = (resources or {}).get("/Pattern", {})
if is_ref(patterns):
    patterns = value(patterns)
for name in sorted(patterns):
    print("pattern " + name + " " + render(patterns[name]))

names = catalog.get("/Names")
if is_ref(names):
    names = value(names)
files = (names or {}).get("/EmbeddedFiles", {})
if is_ref(files):
    files = value(files)
listed = files.get("/Names", [])
for i in range(0, len(listed) - 1, 2):
    print("attachment " + text(listed[i]) + " " + render(listed[i + 1]))
