#!/usr/bin/env python3
"""Checks that app/ binds the interfaces of the layers below it only for calls that go up: a
class of app/ that implements an interface of a layer (a base class declared in `shell/`,
`jobs/` ...) must not implement one of its members by handing the call straight back to an
object of that same layer, and a callback that a layer takes must not be bound in app/ to a call
straight back into that layer. Such a member or callback is a call that goes up into app/ and
back down again; the object it forwards to is handed to the caller when the program is built
instead.

A member forwards when its whole body is one call
  - on a data member of the class whose type is declared in the interface's own layer
    (`backups_->backupALL(confirm);`, `return intake_.leggiNEWMAIL();`); a data member of the
    interface's own type is a decorator around another implementation and passes;
  - through an accessor that answers an object of that layer: the class's own
    (`catalogue().initJOBS();`) or that of a data member of an app/ class
    (`links_.orders().initJSON();`);
  - on a data member of an app/ class whose member called is itself one call on a data member
    of that layer (one level of delegation); an app/ class implementing the same interface is a
    decorator and passes.
A lambda forwards when it is handed to a constructor, a member or a field of a lower layer
(`std::make_unique<jobs::X>(..., [..] {...})`, `pools_->setLog([..] {...})`,
`config.whileWaiting = [..] {...};`) and its whole body is one call on an object (a data member,
a local, a parameter) whose type is declared in that same layer.

    scripts/check-wiring.py [ROOT]        # ROOT: the checkout (default: this script's checkout)

Prints one line per forwarding member or lambda and exits 1; exits 2 when it finds no interface
of the lower layers implemented in app/, so that a moved folder never turns the check off
silently.
"""
import os
import re
import sys

# The layers below app/, lowest first, as the layer table of docs/DEVELOPING.md orders them (the
# engines share a row), by the namespace their folder names.
LAYERS = ["platform", "pdf", "print::barcode", "records", "shell", "print", "backoffice", "jobs"]
RANK = {"platform": 0, "pdf": 1, "print::barcode": 1, "records": 2, "shell": 3, "print": 4,
        "backoffice": 5, "jobs": 6}
CLASS_HEAD = re.compile(r"^\s*(?:class|struct)\s+(\w+(?:::\w+)*)\s*(?:final\s*)?(:[^{;]*)?\{", re.M)
PURE = re.compile(r"virtual\s[^;{}]*?\b(\w+)\s*\([^;{}]*\)[^;{}]*=\s*0\s*;")
BASE = re.compile(r"(?:public|protected|private)?\s*((?:\w+::)*\w+)")
MEMBER = re.compile(
    r"^\s*(?:mutable\s+)?(?:const\s+)?(?:(?:std::(?:unique_ptr|shared_ptr|optional)|QPointer)<\s*)?"
    r"(?:const\s+)?((?:\w+::)*\w+)\s*>?\s*[&*]?\s*(\w+_)\s*(?:\{[^;]*\}|=[^;]*)?;",
    re.M)
# A member function with its body: inline in the class or out of line (`Class::name(...) {`).
METHOD = re.compile(r"\b(~?\w+)\s*\([^;{}]*\)\s*(?:const\s*)?(?:noexcept\s*)?(?:override\s*)?"
                    r"(?:final\s*)?\{")
KEYWORDS = {"if", "for", "while", "switch", "catch", "return", "sizeof", "decltype"}
OVERRIDE = re.compile(r"\b(\w+)\s*\([^;{}]*\)\s*(?:const\s*)?override\s*[;{]", re.M)
# An accessor: a member without arguments answering a reference or a pointer.
ACCESSOR = re.compile(
    r"^\s*(?:const\s+)?((?:\w+::)*\w+)\s*[&*]\s*(\w+)\s*\(\s*\)\s*(?:const\s*)?(?:\{|;)", re.M)
# The whole body as one call: on a data member, through an accessor of one, through an own
# accessor.
DIRECT = re.compile(r"^(?:return\s+)?(?:this\s*->\s*)?(\w+)\s*(?:->|\.)\s*(\w+)\s*\((.*)\)\s*;$",
                    re.S)
VIA = re.compile(r"^(?:return\s+)?(?:this\s*->\s*)?(\w+)\s*(?:->|\.)\s*(\w+)\s*\(\s*\)\s*"
                 r"(?:->|\.)\s*(\w+)\s*\((.*)\)\s*;$", re.S)
OWN = re.compile(r"^(?:return\s+)?(?:this\s*->\s*)?(\w+)\s*\(\s*\)\s*"
                 r"(?:->|\.)\s*(\w+)\s*\((.*)\)\s*;$", re.S)
# The whole body as one call of a function of a namespace (`shell::delTEMPFILES(svc);`).
FREE = re.compile(r"^(?:return\s+)?((?:vorn::)?[a-z]\w*::(?:\w+::)*\w+)\s*\((.*)\)\s*;$", re.S)
# A lambda: its capture (not a subscript: nothing names or closes an expression before it), its
# parameters and the brace of its body.
LAMBDA = re.compile(r"(?<![\w\])\s])\s*(\[)[^\[\];{}]*\]\s*(\([^;{}]*\))?\s*(?:mutable\s*)?"
                    r"(?:->\s*[\w:<>&*\s]+?)?\s*\{")
# A lambda's whole body as one call on an object, possibly through accessors.
ON_OBJECT = re.compile(r"^(?:return\s+)?(?:this\s*->\s*)?(\w+)\s*(?:->|\.)[\s\S]*\)\s*;$")


def strip_comments(text):
    text = re.sub(r"/\*.*?\*/", "", text, flags=re.S)
    text = re.sub(r"//[^\n]*", "", text)
    # String and character literals hold no code (a brace or a quote in one would mislead).
    text = re.sub(r'"(?:\\.|[^"\\\n])*"', '""', text)
    return re.sub(r"'(?:\\.|[^'\\\n])+'", "' '", text)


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


def balanced(args):
    """Whether an argument text closes no bracket it did not open (`).other(` is two calls)."""
    depth = 0
    for c in args:
        if c in "([{":
            depth += 1
        elif c in ")]}":
            depth -= 1
            if depth < 0:
                return False
    return depth == 0


def one_statement(inner):
    """The body's one statement, or None when it has more (or none)."""
    s = inner.strip()
    if not s.endswith(";") or not balanced(s[:-1]):
        return None
    depth = 0
    for c in s[:-1]:
        if c in "([{":
            depth += 1
        elif c in ")]}":
            depth -= 1
        elif c == ";" and depth == 0:
            return None
    return s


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
        for rel, full in files(root, layer.replace("::", "/"), (".h",)):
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
    if "ui" in parts[:-1]:
        return None  # the Qt window of a ui/ folder is compiled into app/
    if len(parts) > 2 and "::".join(parts[:2]) in RANK:
        return "::".join(parts[:2])
    return parts[0] if len(parts) > 1 and parts[0] in RANK else None


def at_or_below(layer, interface_layer):
    """Whether a call into `layer` lands in the interface's own layer or one below it."""
    return layer is not None and RANK[layer] <= RANK[interface_layer]


def into(layer, interface_layer):
    """How a forward reaches its layer: "back into" its own, "down into" a lower one."""
    return ("back into " if layer == interface_layer else "down into ") + layer.replace("::", "/")


def short(qualified):
    return qualified.split("::")[-1]


def app_short(qualified):
    """The name of a class of app/ as app/ names it (`IntakeWiring`, `app::IntakeWiring`)."""
    parts = qualified.split("::")
    if parts[0] == "vorn":
        parts = parts[1:]
    if parts[0] == "app":
        parts = parts[1:]
    return parts[0] if len(parts) == 1 else None


def line_at(text, pos):
    return text.count("\n", 0, pos) + 1


class AppClass:
    """A class of app/: its bases, data members, accessors and member bodies."""

    def __init__(self, name, bases, body, rel, offset, text):
        self.name = name
        self.bases = [b for b in BASE.findall(bases.lstrip(":")) if b]
        self.types = {m.group(2): m.group(1) for m in MEMBER.finditer(body)}
        self.accessors = {m.group(2): m.group(1) for m in ACCESSOR.finditer(body)}
        self.overrides = set(OVERRIDE.findall(body))
        self.bodies = []  # (member, inner text, "file:line")
        pos = 0
        while True:
            m = METHOD.search(body, pos)
            if not m:
                break
            inner, end = block(body, m.end() - 1)
            if m.group(1) not in KEYWORDS:
                where = f"{rel}:{line_at(text, offset + m.start())}"
                self.bodies.append((m.group(1), inner, where))
            pos = end

    def add_out_of_line(self, sources):
        head = re.compile(r"\b" + re.escape(self.name) +
                          r"::(~?\w+)\s*\([^;{}]*\)\s*(?:const\s*)?\{")
        for rel, source in sorted(sources.items()):
            if rel.endswith(".cpp"):
                for m in head.finditer(source):
                    inner, _ = block(source, m.end() - 1)
                    self.bodies.append((m.group(1), inner, f"{rel}:{line_at(source, m.start())}"))

    def base_names(self):
        return {short(b) for b in self.bases}

    def direct_forward(self, member):
        """(data member, its type, its layer) when the member's whole body is one call on a data
        member whose type lies in a lower layer."""
        for name, inner, _ in self.bodies:
            if name != member:
                continue
            call = DIRECT.match(inner.strip())
            if call and balanced(call.group(3)) and call.group(1) in self.types:
                target = call.group(1)
                layer = layer_of(self.types[target])
                if layer:
                    return target, self.types[target], layer
        return None


def app_classes(sources):
    classes = {}
    for rel, text in sorted(sources.items()):
        for head in CLASS_HEAD.finditer(text):
            body, _ = block(text, head.end() - 1)
            c = AppClass(head.group(1), head.group(2) or "", body, rel, head.end(), text)
            classes.setdefault(c.name, c)
    for c in classes.values():
        c.add_out_of_line(sources)
    return classes


def member_faults(classes, ifaces):
    """The members of app/ classes that implement an interface of a lower layer by handing the
    call back into that layer. Answers (faults, the number of interfaces bound)."""
    faults, bound = [], 0
    hint = "hand the {0}/ object to its caller instead"
    for c in classes.values():
        owner = {}
        for base in c.bases:
            s = short(base)
            if s in ifaces and layer_of(base) == ifaces[s][0]:
                bound += 1
                for member in ifaces[s][1]:
                    owner[member] = (base, ifaces[s][0])
        for member, inner, where in c.bodies:
            if member not in owner or member not in c.overrides:
                continue
            base, layer = owner[member]
            head = f"{where}: {c.name}::{member} of {base} forwards"
            body = inner.strip()
            via, own, direct = VIA.match(body), OWN.match(body), DIRECT.match(body)
            free = FREE.match(body)
            if via and balanced(via.group(4)):
                target, accessor = via.group(1), via.group(2)
                other = classes.get(app_short(c.types.get(target, "")) or "")
                lands = layer_of(other.accessors.get(accessor, "")) if other else None
                if at_or_below(lands, layer):
                    faults.append(f"{head} through {target} ({other.name}::{accessor}, "
                                  f"{other.accessors[accessor]}), {into(lands, layer)}/: " +
                                  hint.format(lands))
            elif own and balanced(own.group(3)):
                accessor = own.group(1)
                lands = layer_of(c.accessors.get(accessor, ""))
                if at_or_below(lands, layer):
                    faults.append(f"{head} through {accessor}() ({c.accessors[accessor]}), "
                                  f"{into(lands, layer)}/: " + hint.format(lands))
            elif free and balanced(free.group(2)):
                lands = layer_of(free.group(1))
                if at_or_below(lands, layer):
                    faults.append(f"{head} to {free.group(1)}, {into(lands, layer)}/: call it "
                                  f"from its caller instead")
            elif direct and balanced(direct.group(3)):
                target, called = direct.group(1), direct.group(2)
                if target not in c.types:
                    continue
                kind = c.types[target]
                # A decorator wraps another implementation of the same interface.
                if short(kind) == short(base):
                    continue
                lands = layer_of(kind)
                if at_or_below(lands, layer):
                    faults.append(f"{head} to {target} ({kind}), {into(lands, layer)}/: " +
                                  hint.format(lands))
                    continue
                other = classes.get(app_short(kind) or "")
                if not other or short(base) in other.base_names():
                    continue
                forward = other.direct_forward(called)
                if forward and at_or_below(forward[2], layer):
                    faults.append(f"{head} through {target} ({other.name}::{called}) to "
                                  f"{forward[0]} ({forward[1]}), {into(forward[2], layer)}/: " +
                                  hint.format(forward[2]))
    return faults, bound


def enclosing_start(text, pos):
    """Where the definition around `pos` begins: the last line before it that starts in the
    first column with code (definitions do; the lines inside them are indented)."""
    start = 0
    for m in re.finditer(r"^(?![\s}#]|namespace\b)\S", text[:pos], re.M):
        start = m.start()
    return start


def declared_type(scope, name):
    """The type of the last declaration of `name` in `scope` (a local, a parameter)."""
    found = None
    decl = re.compile(r"((?:\w+::)+\w+)\s*(?:<[^<>;{}]*>)?\s*(?:const\s*)?[&*]*\s*\b" +
                      re.escape(name) + r"\s*[=;,(){]")
    for m in decl.finditer(scope):
        found = m.group(1)
    return found


def enclosing_class(classes, text, pos, start):
    """The app/ class whose member holds `pos`: the `Class::` of the definition, or the class
    whose body in a header holds it."""
    m = re.match(r"[^;{]*?\b(\w+)::~?\w+\s*\(", text[start:pos])
    if m and m.group(1) in classes:
        return classes[m.group(1)]
    for head in CLASS_HEAD.finditer(text[:pos]):
        _, end = block(text, head.end() - 1)
        if end > pos and head.group(1) in classes:
            return classes[head.group(1)]
    return None


def type_of(root, scope, cls):
    kind = declared_type(scope, root)
    if kind is None and cls is not None:
        kind = cls.types.get(root)
    return kind


def receiver(prefix, scope, cls):
    """What a lambda that follows `prefix` is handed to: (its description, its layer) or None.
    The innermost bracket left open before it is a call, a construction or a brace
    initialisation; a `=` before it (or before that bracket) is an assignment to a field."""
    text = prefix.rstrip()
    if not (text.endswith("=") and not re.search(r"[=!<>]=$", text)):
        depth = 0
        for i in range(len(text) - 1, -1, -1):
            ch = text[i]
            if ch in ")]}":
                depth += 1
            elif ch in "([{":
                if depth == 0:
                    text = text[:i].rstrip()
                    break
                depth -= 1
        else:
            return None
    if text.endswith("=") and not re.search(r"[=!<>]=$", text):
        lhs = text[:-1]
        lhs = lhs[max(lhs.rfind(";"), lhs.rfind("{"), lhs.rfind("}")) + 1:].strip()
        m = re.search(r"(?<![\w:])(?:this\s*->\s*)?(\w+)\s*(?:->|\.)\s*\w+(?:\s*\[[^\[\]]*\])?$",
                      lhs)
        if not m:
            return None
        kind = type_of(m.group(1), scope, cls)
        return (f"{lhs} ({kind})", layer_of(kind)) if kind else None
    m = re.search(r"((?:\w+::)*\w+)\s*<\s*((?:\w+::)*\w+)\s*>\s*$", text)
    if m:
        return f"{m.group(1)}<{m.group(2)}>", layer_of(m.group(2))
    m = re.search(r"(?<![\w:])(?:this\s*->\s*)?(\w+)\s*(?:->|\.)\s*(\w+)\s*$", text)
    if m:
        kind = type_of(m.group(1), scope, cls)
        return (f"{m.group(1)}.{m.group(2)} ({kind})", layer_of(kind)) if kind else None
    m = re.search(r"((?:\w+::)+\w+)\s*$", text)
    if m:
        return m.group(1), layer_of(m.group(1))
    return None


def lambda_faults(classes, sources):
    faults = []
    for rel, text in sorted(sources.items()):
        for m in LAMBDA.finditer(text):
            inner, _ = block(text, m.end() - 1)
            statement = one_statement(inner)
            call = ON_OBJECT.match(statement) if statement else None
            if not call:
                continue
            at = m.start(1)
            start = enclosing_start(text, at)
            cls = enclosing_class(classes, text, at, start)
            # The lambda's own parameters are declarations too.
            scope = text[start:m.end()]
            root = call.group(1)
            kind = type_of(root, scope, cls)
            layer = layer_of(kind) if kind else None
            if not layer:
                continue
            to = receiver(text[start:at], text[start:at], cls)
            if to and to[1] and at_or_below(layer, to[1]):
                faults.append(f"{rel}:{line_at(text, at)}: a lambda handed to {to[0]} is "
                              f"one call on {root} ({kind}), {into(layer, to[1])}/: hand the "
                              f"{layer.replace('::', '/')}/ object to its caller instead")
    return faults


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(
        os.path.dirname(os.path.abspath(__file__)))
    ifaces = interfaces(root)
    sources = {rel: strip_comments(read(full)) for rel, full in files(root, "app", (".h", ".cpp"))}
    classes = app_classes(sources)
    faults, bound = member_faults(classes, ifaces)
    faults += lambda_faults(classes, sources)
    if bound == 0:
        print("check-wiring: no interface of the lower layers is implemented in app/")
        return 2
    for fault in sorted(faults):
        print(fault)
    print(f"check-wiring: {bound} bound interfaces checked, {len(faults)} forwarding back down")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
