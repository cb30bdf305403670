#!/usr/bin/python3
"""Writes what each page's content reads as, by qpdf: the data of each stream of the page's
/Contents in order, decoded by qpdf when its filter is /FlateDecode alone and as stored
otherwise, joined, with every CR LF made LF. Page n goes to PREFIX.n; prints the page count.

usage: page_content.py FILE PREFIX
"""
import base64
import json
import subprocess
import sys

path, prefix = sys.argv[1], sys.argv[2]


def qpdf(*args):
    # Status 3: done, with warnings about the file.
    r = subprocess.run(["qpdf", *args, path], capture_output=True)
    if r.returncode not in (0, 3):
        sys.exit("qpdf failed: " + r.stderr.decode("utf-8", "replace"))
    return r.stdout


def streams(level):
    j = json.loads(qpdf("--json", "--json-key=pages", "--json-key=qpdf", "--json-stream-data=inline",
                        "--decode-level=" + level).decode("utf-8", "replace"))
    return j["pages"], j["qpdf"][1]


# The filtered data (qpdf decodes what it can) and the data as stored.
pages, filtered = streams("generalized")
_, stored = streams("none")
for n, page in enumerate(pages, 1):
    data = b""
    for ref in page["contents"]:
        flate = stored["obj:" + ref]["stream"]["dict"].get("/Filter") == "/FlateDecode"
        data += base64.b64decode((filtered if flate else stored)["obj:" + ref]["stream"]["data"])
    with open("%s.%d" % (prefix, n), "wb") as f:
        f.write(data.replace(b"\r\n", b"\n"))
print(len(pages))
