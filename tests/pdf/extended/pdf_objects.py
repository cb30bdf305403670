#!/usr/bin/env python3
"""Reads a PDF's objects through qpdf's JSON and prints parts of it for the tests.

pdf_objects.py FILE ocproperties  -> the catalog's /OCProperties, each reference to an
                                     optional-content group shown as its /Name, to a membership
                                     dictionary as "OCMD" followed by its /OCGs and /P
pdf_objects.py FILE annots N      -> the /Annots entries of page N (object numbers), or "none"
pdf_objects.py FILE names         -> the /Name of every optional-content group, in object order
pdf_objects.py FILE contents      -> every page's decoded content streams, each page after a
                                     line "=== page N"
"""
import base64
import json
import subprocess
import sys


def load(path):
    out = subprocess.run(["qpdf", "--json=2", "--json-key=qpdf", "--json-stream-data=inline",
                          "--decode-level=generalized", path],
                         check=True, capture_output=True).stdout
    objects = json.loads(out)["qpdf"][1]
    result = {}
    for k, v in objects.items():
        key = k[4:] if k.startswith("obj:") else k
        if "stream" in v:
            result[key] = dict(v["stream"]["dict"])
            result[key][" data"] = base64.b64decode(v["stream"].get("data", ""))
        else:
            result[key] = v.get("value", v)
    return result


def main():
    path, what = sys.argv[1], sys.argv[2]
    objects = load(path)
    root = objects[objects["trailer"]["/Root"]]

    def name_of(value):
        if isinstance(value, str) and value.endswith(" 0 R"):
            target = objects.get(value)
            if isinstance(target, dict) and target.get("/Type") == "/OCG":
                return target["/Name"][2:]
            if isinstance(target, dict) and target.get("/Type") == "/OCMD":
                return ["OCMD", name_of(target.get("/OCGs", [])), target.get("/P", "")]
            return value
        if isinstance(value, list):
            return [name_of(v) for v in value]
        if isinstance(value, dict):
            return {k: name_of(v) for k, v in value.items()}
        if isinstance(value, str) and value.startswith("u:"):
            return value[2:]
        return value

    if what == "ocproperties":
        print(json.dumps(name_of(root.get("/OCProperties")), sort_keys=True))
    elif what == "annots":
        kids = objects[root["/Pages"]]["/Kids"]
        page = objects[kids[int(sys.argv[3]) - 1]]
        annots = page.get("/Annots")
        print(" ".join(a.split()[0] for a in annots) if annots else "none")
    elif what == "contents":
        out = sys.stdout.buffer
        for number, kid in enumerate(objects[root["/Pages"]]["/Kids"], 1):
            contents = objects[kid]["/Contents"]
            out.write(b"=== page %d\n" % number)
            for ref in contents if isinstance(contents, list) else [contents]:
                out.write(objects[ref][" data"].replace(b"\r", b"\n") + b"\n")
    elif what == "names":
        groups = [(int(k.split()[0]), v["/Name"][2:]) for k, v in objects.items()
                  if isinstance(v, dict) and v.get("/Type") == "/OCG"]
        print(",".join(n for _, n in sorted(groups)))


main()
