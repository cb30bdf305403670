#!/usr/bin/env python3
"""Checks that app/ binds the interfaces of the layers below it only for calls that go up: a
class of app/ that implements an interface of a layer (a base class declared in `shell/`,
`jobs/` ...) must not implement one of its members by handing the call straight back to an
object of that same layer. Such a member is a call that goes up into app/ and back down again;
the object it forwards to is handed to the caller when the program is built instead.

A member forwards when its whole body is one call on a data member of the class
(`backups_->backupALL(confirm);`, `return intake_.leggiNEWMAIL();`) and that data member's type
is declared in the interface's own layer; a data member of the interface's own type is a
decorator around another implementation and passes.

    scripts/check-wiring.py [ROOT]        # ROOT: the checkout (default: this script's checkout)

Prints one line per forwarding member and exits 1; exits 2 when it finds no interface of the
lower layers implemented in app/, so that a moved folder never turns the check off silently.
"""
import os
import re
import sys

LAYERS = ["platform", "shell", "print", "backoffice", "jobs"]
CLASS_HEAD = re.compile(r"^\s*(?:class|struct)\s+(\w+(?:::\w+)*)\s*(?:final\s*)?(:[^{;]*)?\{", re.M)
PURE = re.compile(r"virtual\s[^;{}]*?\b(\w+)\s*\([^;{}]*\)[^;{}]*=\s*0\s*;")
BASE = re.compile(r"(?:public|protected|private)?\s*((?:\w+::)*\w+)")
MEMBER = re.compile(
    r"^\s*(?:mutable\s+)?(?:const\s+)?(?:std::(?:unique_ptr|shared_ptr|optional)<\s*)?"
    r"(?:const\s+)?((?:\w+::)*\w+)\s*>?\s*[&*]?\s*(\w+_)\s*(?:\{[^;]*\}|=[^;]*)?;",
    re.M)
INLINE = re.compile(r"\b(\w+)\s*\([^;{}]*\)\s*(?:const\s*)?override\s*\{", re.M)
DECLARED = re.compile(r"\b(\w+)\s*\([^;{}]*\)\s*(?:const\s*)?override\s*;", re.M)
FORWARD = re.compile(r"^(?:return\s+)?(\w+_)\s*(?:->|\.)\s*\w+\s*\((.*)\)\s*;$", re.S)


def strip_comments(text):
    text = re.sub(r"/\*.*?\*/", "", text, flags=re.S)
    return re.sub(r"//[^\n]*", "", text)


def block(text, open_at):
    """The text between the brace at `open_at` and its match, and the index after the match."""
    depth = 0
    for i in range(open_at, len(text)):
        if text[i] == "{":
            depth += 1
        elif text[i] == "}":
            depth -= 1
            if depth == 0:
                return text[open_at + 1:i], i + 1
    return text[open_at + 1:], len(text)


def files(root, folder, suffixes):
    for base, dirs, names in os.walk(os.path.join(root, folder)):
        dirs.sort()
        for name in sorted(names):
            if name.endswith(suffixes):
                full = os.path.join(base, name)
                yield os.path.relpath(full, root).replace(os.sep, "/"), full


def read(full):
    with open(full, encoding="utf-8", errors="replace") as f:
        return f.read()


def interfaces(root):
    """Every class of the lower layers with pure members: its name -> (layer, pure members)."""
    found = {}
    for layer in LAYERS:
        for rel, full in files(root, layer, (".h",)):
            text = strip_comments(read(full))
            for m in CLASS_HEAD.finditer(text):
                body, _ = block(text, m.end() - 1)
                pure = set(PURE.findall(body))
                if pure:
                    found.setdefault(m.group(1).split("::")[-1], (layer, set()))[1].update(pure)
    return found


def layer_of(qualified):
    """The layer of a type named in app/ (`shell::Backups`, `vorn::jobs::Intake`), or None for
    a type of app/ itself or of the standard library."""
    parts = qualified.split("::")
    if parts[0] == "vorn":
        parts = parts[1:]
    return parts[0] if len(parts) > 1 and parts[0] in LAYERS else None


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(
        os.path.dirname(os.path.abspath(__file__)))
    ifaces = interfaces(root)
    sources = {rel: strip_comments(read(full)) for rel, full in files(root, "app", (".h", ".cpp"))}
    faults, bound = [], 0
    for rel, text in sorted(sources.items()):
        for head in CLASS_HEAD.finditer(text):
            name, bases = head.group(1), head.group(2) or ""
            # The members this class implements for an interface of a lower layer.
            owner = {}
            for base in BASE.findall(bases.lstrip(":")):
                short = base.split("::")[-1]
                if short in ifaces and layer_of(base) == ifaces[short][0]:
                    bound += 1
                    for member in ifaces[short][1]:
                        owner[member] = (base, ifaces[short][0])
            if not owner:
                continue
            body, _ = block(text, head.end() - 1)
            types = {m.group(2): m.group(1) for m in MEMBER.finditer(body)}
            bodies = []
            for m in INLINE.finditer(body):
                inner, _ = block(body, m.end() - 1)
                line = text.count("\n", 0, head.end() + m.start()) + 1
                bodies.append((m.group(1), inner, f"{rel}:{line}"))
            declared = {m.group(1) for m in DECLARED.finditer(body)}
            for other, source in sorted(sources.items()):
                if not other.endswith(".cpp"):
                    continue
                for m in re.finditer(r"\b" + re.escape(name) + r"::(\w+)\s*\([^;{}]*\)\s*(?:const\s*)?\{",
                                     source):
                    if m.group(1) in declared:
                        inner, _ = block(source, m.end() - 1)
                        line = source.count("\n", 0, m.start()) + 1
                        bodies.append((m.group(1), inner, f"{other}:{line}"))
            for member, inner, where in bodies:
                if member not in owner:
                    continue
                call = FORWARD.match(inner.strip())
                if not call or ";" in call.group(2):
                    continue
                target = call.group(1)
                base, layer = owner[member]
                # A decorator wraps another implementation of the same interface.
                decorates = target in types and types[target].split("::")[-1] == base.split(
                    "::")[-1]
                if target in types and not decorates and layer_of(types[target]) == layer:
                    faults.append(
                        f"{where}: {name}::{member} of {base} forwards to {target} "
                        f"({types[target]}), back into {layer}/: hand the {layer}/ object to "
                        "its caller instead")
    if bound == 0:
        print("check-wiring: no interface of the lower layers is implemented in app/")
        return 2
    for fault in faults:
        print(fault)
    print(f"check-wiring: {bound} bound interfaces checked, {len(faults)} forwarding back down")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
