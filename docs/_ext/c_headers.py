"""Reads the public C headers: their declarations and the comments above them.

A header is a sequence of comments, preprocessor lines and declarations.
Each comment opens a group: the declarations that follow it, up to the next
comment, are what it describes (a comment above several declarations, as
in ``fft.h``, is their shared contract).  The first comment of a header is
its introduction.  Members of structs and enumerators take the comment just
above them or the one that ends their line.

Used by the documentation (``c_reference.py``) and by the check that every
exported name is documented (``tests/docs/check_references.py``).
"""

import dataclasses
import re
from pathlib import Path

IDENTIFIER = re.compile(r"\b[A-Za-z_][A-Za-z0-9_]*\b")


@dataclasses.dataclass
class Member:
    """A struct field or an enumerator."""
    declaration: str
    name: str
    comment: str = ""


@dataclasses.dataclass
class Declaration:
    """One documented entity.

    kind is 'function', 'var', 'macro', 'struct', 'enum' or 'type'.
    """
    kind: str
    name: str
    signature: str
    line: int
    value: str = ""
    members: list = dataclasses.field(default_factory=list)
    note: str = ""  # a comment at the end of the declaration's line


@dataclasses.dataclass
class Group:
    comment: str
    line: int
    declarations: list = dataclasses.field(default_factory=list)


@dataclasses.dataclass
class Header:
    path: Path
    introduction: str
    groups: list

    def declarations(self):
        return [d for g in self.groups for d in g.declarations]


def comment_text(raw):
    """The text of a /* ... */ comment without its frame and leading stars."""
    body = raw[2:-2]
    lines = body.split("\n")
    cleaned = []
    for line in lines:
        stripped = line.strip()
        if stripped.startswith("*"):
            stripped = line.lstrip()[1:]
            if stripped.startswith(" "):
                stripped = stripped[1:]
            cleaned.append(stripped.rstrip())
        else:
            cleaned.append(line.rstrip())
    # A first line written right after /* keeps its text; indentation of the
    # rest is kept as written (tables of status codes line up).
    while cleaned and not cleaned[0].strip():
        cleaned.pop(0)
    while cleaned and not cleaned[-1].strip():
        cleaned.pop()
    if cleaned:
        first = cleaned[0].lstrip()
        rest = cleaned[1:]
        indents = [len(l) - len(l.lstrip()) for l in rest if l.strip()]
        cut = min(indents) if indents else 0
        cut = min(cut, 0) if not rest else cut
        cleaned = [first] + [l[cut:] if l.strip() else "" for l in rest]
    return "\n".join(cleaned)


def tokens(text):
    """Yields (kind, text, line, starts_line) for comments, preprocessor lines
    and code up to each ';' or brace at the outer level."""
    i, n, line = 0, len(text), 1
    code_start, code_line = None, None
    depth = 0
    at_line_start = True
    while i < n:
        c = text[i]
        if text.startswith("/*", i):
            end = text.index("*/", i + 2) + 2
            raw = text[i:end]
            starts_line = at_line_start
            if depth == 0 and code_start is not None and not text[code_start:i].strip():
                code_start = None
            yield ("comment", raw, line, starts_line, depth)
            line += raw.count("\n")
            i = end
            continue
        if text.startswith("//", i):
            end = text.find("\n", i)
            end = n if end < 0 else end
            yield ("comment", "/*" + text[i + 2:end] + "*/", line, at_line_start, depth)
            i = end
            continue
        if c == "#" and at_line_start and depth == 0:
            end = i
            while True:
                nl = text.find("\n", end)
                if nl < 0:
                    nl = n
                if text[nl - 1] == "\\" and nl < n:
                    end = nl + 1
                    continue
                break
            raw = text[i:nl]
            yield ("pp", raw, line, True, depth)
            line += raw.count("\n")
            i = nl
            continue
        if c == "\n":
            line += 1
            at_line_start = True
            if code_start is not None and depth > 0:
                yield ("newline", "", line, True, depth)
            i += 1
            continue
        if c in " \t":
            i += 1
            continue
        at_line_start = False
        if code_start is None:
            code_start, code_line = i, line
        if c == "{":
            depth += 1
            # 'extern "C" {' opens no declaration of its own.
            if depth == 1 and text[code_start:i].strip() == 'extern "C"':
                depth = 0
                code_start = None
        elif c == "}":
            if depth == 0:  # the closing brace of extern "C"
                code_start = None
            else:
                depth -= 1
        elif c == ";" and depth == 0:
            yield ("code", text[code_start:i + 1], code_line, True, 0)
            code_start = None
        elif depth > 0 and c in ",;":
            yield ("member_end", c, line, False, depth)
        i += 1


def squash(text):
    """One line, single blanks, comments out."""
    text = re.sub(r"/\*.*?\*/", " ", text, flags=re.S)
    return re.sub(r"\s+", " ", text).strip()


def parse_members(body, kind):
    """Members of a struct or enum body, each with its comment."""
    members = []
    pending = ""          # a comment above the next member
    last = None           # the member whose line a trailing comment ends
    position = 0
    pattern = re.compile(r"/\*.*?\*/|[;,]|\n", re.S)
    current = ""
    for match in pattern.finditer(body):
        piece = body[position:match.start()]
        position = match.end()
        token = match.group(0)
        current += piece
        if token.startswith("/*"):
            if current.strip():
                # A comment inside a member's text: keep it for the member.
                pending = comment_text(token)
                continue
            if last is not None and "\n" not in body[last[1]:match.start()]:
                last[0].comment = comment_text(token)
            else:
                pending = comment_text(token)
            continue
        if token == "\n":
            current += "\n"
            continue
        text = squash(current)
        current = ""
        if not text:
            continue
        if kind == "enum":
            name = text.split("=")[0].strip()
        else:
            name = re.findall(r"[A-Za-z_][A-Za-z0-9_]*", re.sub(r"\[.*?\]", "", text))[-1]
        member = Member(text, name, pending)
        pending = ""
        members.append(member)
        last = (member, position)
    text = squash(current)
    if text:  # an enumerator without a trailing comma
        name = text.split("=")[0].strip()
        members.append(Member(text, name, pending))
    return members


def parse_code(code, line):
    """The entity a declaration at the outer level declares, or None."""
    text = code.strip()
    if text.startswith('extern "C"'):
        return None
    flat = squash(text).rstrip(";").strip()
    flat = re.sub(r"\b(WSJ_API|WSIO_API)\b\s*", "", flat)
    flat = re.sub(r"^extern\s+", "", flat)
    braced = re.match(r"^(typedef\s+)?(struct|enum)\s*([A-Za-z_]\w*)?\s*\{(.*)\}\s*([A-Za-z_]\w*)?$",
                      text.rstrip(";").strip(), re.S)
    if braced:
        kind = braced.group(2)
        name = braced.group(5) or braced.group(3)
        members = parse_members(braced.group(4), kind)
        return Declaration(kind, name, name, line, members=members)
    if flat.startswith("typedef "):
        declaration = flat[len("typedef "):]
        pointer = re.search(r"\(\s*\*\s*([A-Za-z_]\w*)\s*\)", declaration)
        name = pointer.group(1) if pointer else IDENTIFIER.findall(declaration)[-1]
        return Declaration("type", name, declaration, line)
    function = re.match(r"^(.*?)\b([A-Za-z_]\w*)\s*\((.*)\)$", flat)
    if function:
        return Declaration("function", function.group(2), flat, line)
    name = IDENTIFIER.findall(re.sub(r"\[.*?\]", "", flat))[-1]
    return Declaration("var", name, flat, line)


def parse_define(raw, line):
    """An object-like macro of the API (not include guards, not helpers)."""
    match = re.match(r"#\s*define\s+([A-Za-z_]\w*)(\(?)(.*)$", raw, re.S)
    if not match or match.group(2) == "(":
        return None
    name, value = match.group(1), squash(match.group(3).replace("\\\n", " "))
    if not value or name.startswith("WSJ_"):
        return None
    return Declaration("macro", name, name, line, value=value)


def parse_header(path):
    text = Path(path).read_text(encoding="utf-8")
    introduction = None
    groups = []
    last_code_line = None
    for kind, raw, line, starts_line, depth in tokens(text):
        if kind == "comment" and depth == 0:
            if not starts_line and groups and groups[-1].declarations and last_code_line == line:
                groups[-1].declarations[-1].note = comment_text(raw)
                continue
            if introduction is None:
                introduction = comment_text(raw)
                continue
            groups.append(Group(comment_text(raw), line))
        elif kind == "pp":
            declaration = parse_define(raw, line)
            if declaration:
                if not groups:
                    groups.append(Group("", line))
                groups[-1].declarations.append(declaration)
        elif kind == "code":
            declaration = parse_code(raw, line)
            last_code_line = line + raw.count("\n")
            if declaration:
                if not groups:
                    groups.append(Group("", line))
                groups[-1].declarations.append(declaration)
    groups = [g for g in groups if g.declarations]
    return Header(Path(path), introduction or "", groups)


def included_headers(path):
    """The headers a header includes with quotes, in order."""
    text = Path(path).read_text(encoding="utf-8")
    return [Path(path).parent / name for name in re.findall(r'^#include "([^"]+)"', text, re.M)]
