"""Sphinx directives that render the public C headers as the C reference.

``.. c-header:: wavelet_smooth_jni/batch.h`` renders one header of
``include/``: its introduction, then every declaration in Sphinx's C domain
(functions, variables, macros, structs with their members, enums with their
enumerators, types), each with the comment above it in the header as its
contract, names of the API in it linked.

``.. jni-exports::`` renders the exported JNI entry points of
``src/jni/exports.txt`` with their signatures from ``src/jni/*.cpp``.

When the build ends, the extension warns (an error under ``-W``) about a
public header no page rendered and about an exported name that no rendered
header declares.
"""

import re
from pathlib import Path

from docutils import nodes
from docutils.parsers.rst import directives
from docutils.statemachine import StringList
from sphinx import addnodes
from sphinx.util import logging
from sphinx.domains.c import CDomain
from sphinx.util.docutils import SphinxDirective

import c_headers

logger = logging.getLogger(__name__)


def source_dir(env):
    return Path(env.config.wsj_source_dir)


def export_lines(path):
    """The names of an exports.txt: the first field of each line that is no
    comment (the second, where there is one, names the defining file)."""
    names = []
    for line in path.read_text(encoding="utf-8").splitlines():
        fields = line.split()
        if fields and not fields[0].startswith("#"):
            names.append(fields[0])
    return names


def exported_names(root):
    """Every name of src/*/exports.txt."""
    names = set()
    for path in sorted((root / "src").glob("*/exports.txt")):
        names.update(export_lines(path))
    return names


def all_headers(root):
    return sorted(p.relative_to(root / "include").as_posix()
                  for p in (root / "include").rglob("*.h"))


def known_names(env):
    """Names declared in any public header (parsed once per build)."""
    cache = getattr(env, "wsj_known_names", None)
    if cache is None:
        root = source_dir(env)
        cache = set()
        for name in all_headers(root):
            header = c_headers.parse_header(root / "include" / name)
            cache.update(d.name for d in header.declarations())
            for d in header.declarations():
                if d.kind == "enum":
                    cache.update(m.name for m in d.members)
        env.wsj_known_names = cache
    return cache


def linkable(name):
    """Plain lowercase words (median, filter, fft) read as prose in the
    comments; only names that cannot be prose are linked."""
    return not re.fullmatch(r"[a-z]+", name)


def linked_text(text, names):
    """Nodes of `text` with every known API name a cross-reference."""
    children = []
    position = 0
    for match in c_headers.IDENTIFIER.finditer(text):
        name = match.group(0)
        if name not in names or not linkable(name):
            continue
        if match.start() > position:
            children.append(nodes.Text(text[position:match.start()]))
        reference = addnodes.pending_xref("", refdomain="c", reftype="identifier",
                                          reftarget=name, refexplicit=False, refwarn=True)
        reference += nodes.Text(name)
        children.append(reference)
        position = match.end()
    if position < len(text):
        children.append(nodes.Text(text[position:]))
    return children


def contract_block(text, names):
    """A comment as preformatted text (its tables line up) with links."""
    block = nodes.literal_block("", "", *linked_text(text, names))
    block["classes"].append("wsj-contract")
    return block


def c_object(directive, kind, signatures, body, members=()):
    """Nodes of one C-domain object, run as the directive c:KIND would be,
    with `body` (nodes) and the objects of `members` inside its content.
    members: (kind, signature, body) of struct fields or enumerators."""
    base = CDomain.directives[kind]

    class Rendered(base):
        def transform_content(self, contentnode):
            super().transform_content(contentnode)
            contentnode.extend(body)
            for member_kind, member_signature, member_body in members:
                contentnode.extend(c_object(directive, member_kind, [member_signature], member_body))

    rendered = Rendered(f"c:{kind}", ["\n".join(signatures)], {}, StringList(), directive.lineno,
                        directive.content_offset, directive.block_text, directive.state,
                        directive.state_machine)
    return rendered.run()


def signature_of(declaration):
    if declaration.kind == "enum" or declaration.kind == "struct":
        return declaration.name
    return declaration.signature


def rendered_headers(env):
    if not hasattr(env, "wsj_rendered_headers"):
        env.wsj_rendered_headers = {}
    return env.wsj_rendered_headers


class CHeader(SphinxDirective):
    """Renders one public header."""

    required_arguments = 1
    option_spec = {"no-introduction": directives.flag}

    def run(self):
        root = source_dir(self.env)
        name = self.arguments[0]
        path = root / "include" / name
        self.env.note_dependency(str(path))
        header = c_headers.parse_header(path)
        rendered_headers(self.env)[name] = (self.env.docname,
                                            [d.name for d in header.declarations()])
        names = known_names(self.env)
        result = []
        if header.introduction and "no-introduction" not in self.options:
            result.append(contract_block(header.introduction, names))
        for group in header.groups:
            result.extend(self.render_group(group, names))
        return result

    def render_group(self, group, names):
        # Consecutive declarations of one kind share an object (several
        # signatures, one contract); the group's comment follows the last.
        runs = []
        for declaration in group.declarations:
            if runs and runs[-1][0].kind == declaration.kind and declaration.kind in (
                    "function", "var", "type") and not runs[-1][-1].note:
                runs[-1].append(declaration)
            else:
                runs.append([declaration])
        result = []
        for index, run in enumerate(runs):
            texts = [f"{d.name}: {d.note}" for d in run if d.note]
            if index == len(runs) - 1 and group.comment:
                texts.append(group.comment)
            first = run[0]
            if first.kind == "macro":
                texts.insert(0, f"#define {first.name} {first.value}")
            body = [contract_block("\n\n".join(texts), names)] if texts else []
            members = []
            if first.kind in ("struct", "enum"):
                member_kind = "member" if first.kind == "struct" else "enumerator"
                for member in first.members:
                    member_body = [contract_block(member.comment, names)] if member.comment else []
                    members.append((member_kind, member.declaration, member_body))
            result.extend(c_object(self, first.kind, [signature_of(d) for d in run], body, members))
        return result


JNI_DEFINITION = re.compile(
    r"JNIEXPORT\s+(\w+)\s+JNICALL\s+(Java_\w+)\s*\(([^)]*)\)", re.S)


def jni_signatures(root):
    """Signature of each JNI entry point, from the sources of src/jni."""
    signatures = {}
    for path in sorted((root / "src" / "jni").glob("*.cpp")):
        for match in JNI_DEFINITION.finditer(path.read_text(encoding="utf-8")):
            parameters = re.sub(r"\s+", " ", match.group(3)).strip()
            signatures[match.group(2)] = f"{match.group(1)} {match.group(2)}({parameters})"
    return signatures


def java_method(name):
    """('com.zelvan.quorrin.math.WaveletSmoothJni', 'smooth') of a JNI name
    (the names here use no escapes: no '_' inside a Java name)."""
    parts = name[len("Java_"):].split("_")
    return ".".join(parts[:-1]), parts[-1]


class JniExports(SphinxDirective):
    """Renders the exported JNI entry points."""

    def run(self):
        root = source_dir(self.env)
        exports = root / "src" / "jni" / "exports.txt"
        self.env.note_dependency(str(exports))
        names = export_lines(exports)
        signatures = jni_signatures(root)
        rendered_headers(self.env)["<jni>"] = (self.env.docname, names)
        result = []
        for name in names:
            if name not in signatures:
                logger.warning("JNI export %s has no definition in src/jni/*.cpp", name,
                               location=(self.env.docname, self.lineno))
                continue
            java_class, method = java_method(name)
            page = ("../" * self.env.docname.count("/") + "java/" +
                    java_class.replace(".", "/") + ".html")
            paragraph = nodes.paragraph()
            paragraph += nodes.Text("The native method ")
            paragraph += nodes.literal(text=method)
            paragraph += nodes.Text(" of the Java class ")
            paragraph += nodes.reference("", java_class, refuri=page, internal=False)
            paragraph += nodes.Text(", bound by the JVM by this name.")
            result.extend(c_object(self, "function", [signatures[name]], [paragraph]))
        return result


def check_complete(app, env):
    """Every public header rendered, every exported name declared in one."""
    root = source_dir(env)
    rendered = rendered_headers(env)
    for header in all_headers(root):
        if header not in rendered:
            logger.warning("public header %s is not rendered by any page "
                           "(add a c-header directive to the C reference)", header)
    declared = {name for _, names in rendered.values() for name in names}
    for name in sorted(exported_names(root) - declared):
        logger.warning("exported name %s is not declared in any rendered header", name)


def keep_links(app, doctree, docname):
    """Contracts are written as parsed literals (links kept), which Sphinx's
    HTML writer recognises by a raw source that differs from the text; the
    reader sets the raw source to the text, so it is cleared here."""
    for block in doctree.findall(nodes.literal_block):
        if "wsj-contract" in block["classes"]:
            block.rawsource = ""


def purge(app, env, docname):
    rendered = rendered_headers(env)
    for header in [h for h, (doc, _) in rendered.items() if doc == docname]:
        del rendered[header]


def merge(app, env, docnames, other):
    rendered_headers(env).update(rendered_headers(other))


def setup(app):
    app.add_config_value("wsj_source_dir", "", "env")
    app.add_directive("c-header", CHeader)
    app.add_directive("jni-exports", JniExports)
    app.connect("env-check-consistency", check_complete)
    app.connect("env-purge-doc", purge)
    app.connect("doctree-resolved", keep_links)
    app.connect("env-merge-info", merge)
    return {"parallel_read_safe": True, "parallel_write_safe": True, "env_version": 1}
