#!/usr/bin/env python3
"""Nothing the library exports goes undocumented in the built site.

    check_references.py --site HTML --source ROOT --exports EXPORTS_LIST...
                        --python BUILD/python --jar JAR [--javap JAVAP]

C: every name of the export lists (the denoising library's exports.list,
the version script's names, and the reader library's src/io/exports.txt)
is a C object of the reference (objects.inv) and has a
contract: the comment above its declaration in a public header (JNI entry
points: the Java method they bind).  Every struct, enum and status code of
the public headers is in the reference too.
Python: every public name of wavelet_smooth is in the reference.
Java: every public method, constructor and field of the jar's public classes
has its entry in the Javadoc the site links.
"""

import argparse
import html.parser
import importlib
import inspect
import re
import subprocess
import sys
import zipfile
from pathlib import Path

from sphinx.util.inventory import InventoryFile

failures = []


def fail(message):
    failures.append(message)
    print("FAILED:", message)


def inventory(site):
    with open(site / "objects.inv", "rb") as stream:
        return InventoryFile.load(stream, "", lambda base, uri: uri)


def exported_names(lists):
    """The names of export lists: one per line (other lines are comments)."""
    return [line.strip() for path in lists for line in path.read_text().splitlines()
            if re.fullmatch(r"[A-Za-z_]\w*", line.strip())]


def check_c(site, source, exports_lists, objects):
    sys.path.insert(0, str(source / "docs" / "_ext"))
    import c_headers
    documented = {name for kind, entries in objects.items() if kind.startswith("c:")
                  for name in entries}
    contracts = {}
    declared = set()
    for header in sorted((source / "include").rglob("*.h")):
        parsed = c_headers.parse_header(header)
        for group in parsed.groups:
            for declaration in group.declarations:
                declared.add(declaration.name)
                contracts[declaration.name] = (group.comment or declaration.note).strip()
                if declaration.kind in ("struct", "enum"):
                    for member in declaration.members:
                        name = (member.name if declaration.kind == "enum"
                                else f"{declaration.name}.{member.name}")
                        if name not in documented:
                            fail(f"C reference lacks {name} ({header.name})")
                if declaration.name not in documented:
                    fail(f"C reference lacks {declaration.kind} {declaration.name} ({header.name})")
    exported = exported_names(exports_lists)
    for path in exports_lists:
        if not exported_names([path]):
            fail(f"{path} names nothing")
    for name in exported:
        if name not in documented:
            fail(f"exported {name} is not in the C reference")
        elif name.startswith("Java_"):
            continue
        elif name not in declared:
            fail(f"exported {name} is declared in no public header")
        elif not contracts.get(name):
            fail(f"exported {name} has no comment above its declaration (no contract)")
    print(f"C: {len(exported)} exported names, {len(documented)} C objects in the reference")


def check_python(package_dir, objects):
    sys.path.insert(0, str(package_dir))
    package = importlib.import_module("wavelet_smooth")
    documented = {name for kind, entries in objects.items() if kind.startswith("py:")
                  for name in entries}
    public = set(getattr(package, "__all__", []))
    for name, value in vars(package).items():
        if name.startswith("_") or inspect.ismodule(value):
            continue
        if callable(value):
            public.add(name)
    public.discard("__version__")
    for name in sorted(public):
        if f"wavelet_smooth.{name}" not in documented:
            fail(f"Python reference lacks wavelet_smooth.{name}")
    print(f"Python: {len(public)} public names of wavelet_smooth")


class Ids(html.parser.HTMLParser):
    def __init__(self):
        super().__init__()
        self.ids = set()

    def handle_starttag(self, tag, attrs):
        for key, value in attrs:
            if key in ("id", "name") and value:
                self.ids.add(value)


def html_ids(path):
    parser = Ids()
    parser.feed(path.read_text(encoding="utf-8"))
    return parser.ids



def public_members(javap, jar, class_name):
    """Javadoc ids of the public members javap finds in the class."""
    listing = subprocess.run([javap, "-public", "-cp", str(jar), class_name], check=True,
                             capture_output=True, text=True).stdout
    members = []
    simple = class_name.rsplit(".", 1)[-1]
    for line in listing.splitlines()[1:]:
        line = line.strip()
        if not line.startswith("public") or line.startswith("public final class") or \
                line.startswith("public class"):
            continue
        call = re.match(r"^public\s+(.*?)([\w$.]+)\(([^)]*)\)", line)
        if call:
            name = call.group(2).rsplit(".", 1)[-1]
            parameters = call.group(3).replace(" ", "")
            members.append(("<init>" if name == simple else name) + f"({parameters})")
            continue
        field = re.match(r"^public\s+.*?([\w$]+);$", line)
        if field:
            members.append(field.group(1))
    return members


def public_classes(jar):
    with zipfile.ZipFile(jar) as archive:
        entries = archive.namelist()
    return [entry[:-len(".class")].replace("/", ".") for entry in entries
            if entry.endswith(".class") and "$" not in entry]


def check_java(site, jar, javap):
    javadoc = site / "java"
    if not (javadoc / "index.html").is_file():
        fail(f"no Javadoc at {javadoc}/index.html")
        return
    count = 0
    for class_name in public_classes(jar):
        page = javadoc / (class_name.replace(".", "/") + ".html")
        if not page.is_file():
            fail(f"Javadoc has no page for {class_name}")
            continue
        ids = html_ids(page)
        for member in public_members(javap, jar, class_name):
            count += 1
            if member not in ids:
                fail(f"Javadoc of {class_name} lacks {member}")
    print(f"Java: {count} public members")


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--site", type=Path, required=True)
    parser.add_argument("--source", type=Path, required=True)
    parser.add_argument("--exports", type=Path, nargs="+", required=True)
    parser.add_argument("--python", type=Path, required=True)
    parser.add_argument("--jar", type=Path, required=True)
    parser.add_argument("--javap", default="javap")
    args = parser.parse_args()
    objects = inventory(args.site)
    check_c(args.site, args.source, args.exports, objects)
    check_python(args.python, objects)
    check_java(args.site, args.jar, args.javap)
    if failures:
        print(f"{len(failures)} missing from the reference")
        return 1
    print("ok: every exported C name, Python function and Java member is in the reference")
    return 0


if __name__ == "__main__":
    sys.exit(main())
