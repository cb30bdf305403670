#!/usr/bin/python3
"""Prints the interactive form and the scripts of a PDF file as qpdf reads them, one fact per
line, for the form-field tests:
  field|name|type|flags|value|default|choices|quadding|annotation flags   (qpdf's form view)
  ANNOTS|n|count                   the number of annotations of page n (pages that have any)
  CO|name,name                    the calculation order, by field name
  FA|name|key|script               a field's action (/A) or additional action (/AA key)
  DOC|key|script                   /OpenAction (key OpenAction) and the catalog's /AA entries
  PAGE|n|key|script                a page's /AA entries
  NAMES|name|script                the document-level JavaScript name tree
"""
import base64
import json
import subprocess
import sys

path = sys.argv[1]


def qpdf(*args):
    out = subprocess.run(["qpdf", "--json", *args, path], check=True, capture_output=True).stdout
    # qpdf writes the bytes of a name as they are, which need not be UTF-8.
    return json.loads(out.decode("utf-8", "replace"))


objects = qpdf("--json-key=qpdf", "--json-stream-data=inline", "--decode-level=generalized")["qpdf"][1]
form = qpdf("--json-key=acroform")["acroform"]


def get(ref):
    if isinstance(ref, str) and ref.endswith(" R"):
        o = objects["obj:" + ref]
        return o.get("value", o.get("stream"))
    return ref


def text(v):
    if isinstance(v, str) and v.startswith("u:"):
        return v[2:]
    if isinstance(v, str) and v.startswith("b:"):
        return bytes.fromhex(v[2:]).decode("latin-1")
    return "" if v is None else str(v)


def script(action):
    action = get(action)
    assert get(action["/S"]) == "/JavaScript", action
    js = action["/JS"]
    o = objects["obj:" + js] if isinstance(js, str) and js.endswith(" R") else None
    if o is not None and "stream" in o:
        return base64.b64decode(o["stream"]["data"]).decode("latin-1")
    return text(get(js))


for f in form["fields"]:
    print("|".join(["field", f["fullname"], f["fieldtype"], str(f["fieldflags"]), text(f["value"]),
                    text(f["defaultvalue"]), ",".join(f["choices"]), str(f["quadding"]),
                    str(f["annotation"]["annotationflags"])]))

root = get(objects["trailer"]["value"]["/Root"])
kids = get(get(root["/Pages"])["/Kids"])
for n, k in enumerate(kids, 1):
    if "/Annots" in get(k):
        print("ANNOTS|%d|%d" % (n, len(get(get(k)["/Annots"]))))
acro = get(root.get("/AcroForm"))
if acro:
    print("CO|" + ",".join(text(get(r)["/T"]) for r in get(acro.get("/CO", []))))
    for r in get(acro["/Fields"]):
        w = get(r)
        name = text(w["/T"])
        if "/A" in w:
            print("|".join(["FA", name, "A", script(w["/A"])]))
        for key, a in sorted(get(w.get("/AA", {})).items()):
            print("|".join(["FA", name, key[1:], script(a)]))
if "/OpenAction" in root:
    print("DOC|OpenAction|" + script(root["/OpenAction"]))
for key, a in sorted(get(root.get("/AA", {})).items()):
    print("|".join(["DOC", key[1:], script(a)]))
for n, k in enumerate(kids, 1):
    for key, a in sorted(get(get(k).get("/AA", {})).items()):
        print("|".join(["PAGE", str(n), key[1:], script(a)]))
names = get(get(root.get("/Names", {})).get("/JavaScript"))
if names:
    arr = get(get(names)["/Names"])
    for i in range(0, len(arr), 2):
        print("|".join(["NAMES", text(arr[i]), script(arr[i + 1])]))
