#!/usr/bin/env python3
"""Runs what the documentation's pages show, exactly as they show it.

    run_snippets.py --source ROOT --work DIR [--python-path DIR] [--isolate] [PAGE...]

The pages (docs/**/*.md, in the order of the table of contents) form one
session, as a reader working through them would: a work folder holding a
copy of the source tree (as a fresh checkout, without build/), HOME inside
it, the environment carried from one command to the next.  In
each page, in order:

  * a code block with a file name as caption (``{code-block} c`` with
    ``:caption: demo.c``) is written to that file;
  * a ``console`` block runs: each ``$ `` line (with ``\\`` continuation
    lines) is a bash command, which must succeed; the lines after it, if
    any, are its expected output (standard output and error together), where
    a line ``...`` stands for any lines and ``...`` inside a line for any
    text;
  * the ``pycon`` blocks of a page are one doctest session (ELLIPSIS and
    NORMALIZE_WHITESPACE), run in the work folder with the package on
    --python-path.

Any other code block must be plain text (``text``, ``none``): a block of
code that nothing runs is an error, and so is a file that no command of the
session uses.

--isolate runs the session in a mount namespace in which /usr/local is an
empty folder and /etc an overlay: ``sudo cmake --install`` and ``sudo
ldconfig`` then run as written (``sudo`` runs the command; the session is
root in the namespace) without touching the machine.  Without it, or where
namespaces cannot be made, pages with ``sudo`` are skipped (exit status 77
when nothing failed).
"""

import argparse
import doctest
import os
import re
import shlex
import shutil
import subprocess
import sys
import tempfile
from pathlib import Path

FENCE = re.compile(r"^(?P<indent> *)(?P<fence>`{3,}|~{3,}|:{3,})(?P<info>.*)$")
PLAIN = {"text", "none", "output", ""}
SKIPPED = 77


class Block:
    def __init__(self, page, line, language, options, body):
        self.page, self.line, self.language, self.options, self.body = (
            page, line, language, options, body)

    @property
    def where(self):
        return f"{self.page}:{self.line}"


def blocks(path, name):
    """The fenced blocks of a Markdown page: (language, options, body)."""
    lines = path.read_text(encoding="utf-8").split("\n")
    i = 0
    while i < len(lines):
        match = FENCE.match(lines[i])
        if not match:
            i += 1
            continue
        fence, info, start = match.group("fence"), match.group("info").strip(), i + 1
        indent = len(match.group("indent"))
        i += 1
        body = []
        while i < len(lines):
            closing = FENCE.match(lines[i])
            if (closing and closing.group("fence")[0] == fence[0] and
                    len(closing.group("fence")) >= len(fence) and not closing.group("info").strip()):
                break
            body.append(lines[i][indent:] if lines[i].startswith(" " * indent) else lines[i])
            i += 1
        i += 1
        directive = re.match(r"^\{([\w:-]+)\}\s*(.*)$", info)
        options = {}
        if directive:
            kind, argument = directive.group(1), directive.group(2).strip()
            while body and re.match(r"^:[\w-]+:", body[0]):
                key, _, value = body.pop(0)[1:].partition(":")
                options[key] = value.strip()
            if options and body and not body[0].strip():
                body.pop(0)  # the blank line that ends the options
            if kind not in ("code-block", "code"):
                # Another directive (toctree, figure, note ...): its body may
                # hold blocks of its own only as Markdown, which we skip.
                continue
            language = argument
        else:
            language = info.split()[0] if info else ""
        yield Block(name, start, language, options, "\n".join(body))


def indented_code(path, name):
    """Lines of a page that Markdown reads as an indented code block (four
    spaces after a blank line, outside lists and fences): code nothing runs
    and no reader can tell from prose.  Fenced blocks say what they are."""
    problems = []
    in_fence, previous, in_list = None, "", False
    for number, line in enumerate(path.read_text(encoding="utf-8").split("\n"), 1):
        fence = FENCE.match(line)
        if fence:
            if in_fence is None:
                in_fence = fence.group("fence")[0]
            elif fence.group("fence")[0] == in_fence and not fence.group("info").strip():
                in_fence = None
            previous = line
            continue
        if in_fence is None:
            if re.match(r"^\s*([-*+]|\d+\.)\s", line):
                in_list = True
            elif line.strip() and not line.startswith(" "):
                in_list = False
            if line.startswith("    ") and not previous.strip() and not in_list:
                problems.append(f"{name}:{number}: an indented code block: fence it")
        previous = line
    return problems


def toctree_order(docs):
    """Page names in the order of the tables of contents, from index."""
    order, seen = [], set()

    def visit(name):
        if name in seen:
            return
        seen.add(name)
        order.append(name)
        path = docs / f"{name}.md"
        text = path.read_text(encoding="utf-8")
        for tree in re.findall(r"```\{toctree\}\n(.*?)```", text, re.S):
            for entry in tree.split("\n"):
                entry = entry.strip()
                if entry and not entry.startswith(":"):
                    target = (Path(name).parent / entry).as_posix()
                    target = os.path.normpath(target)
                    if (docs / f"{target}.md").is_file():
                        visit(target)

    visit("index")
    return order


def commands(body):
    """(command, expected output lines) of a console block."""
    result = []
    lines = body.split("\n")
    i = 0
    while i < len(lines):
        line = lines[i]
        if not line.startswith("$ "):
            if line.strip():
                raise ValueError(f"output before any command: {line!r}")
            i += 1
            continue
        command = line[2:]
        while command.endswith("\\") and i + 1 < len(lines):
            i += 1
            command = command[:-1] + "\n" + lines[i]
        i += 1
        expected = []
        while i < len(lines) and not lines[i].startswith("$ "):
            expected.append(lines[i])
            i += 1
        while expected and not expected[-1].strip():
            expected.pop()
        result.append((command, expected))
    return result


def matches(expected, actual):
    """Expected lines against actual ones; '...' alone: any lines, inside a
    line: any text."""
    def line_matches(pattern, text):
        parts = [re.escape(p) for p in pattern.rstrip().split("...")]
        return re.fullmatch(".*".join(parts), text.rstrip()) is not None

    def match(e, a):
        if e == len(expected):
            return a == len(actual)
        if expected[e].strip() == "...":
            return any(match(e + 1, k) for k in range(a, len(actual) + 1))
        return a < len(actual) and line_matches(expected[e], actual[a]) and match(e + 1, a + 1)

    return match(0, 0)


class Session:
    def __init__(self, source, work, python_path, can_sudo):
        self.source, self.work, self.python_path, self.can_sudo = (
            source, work, python_path, can_sudo)
        self.state = work / ".session"
        self.state.mkdir(parents=True)
        self.cwd = work
        home = work / "home"
        home.mkdir()
        bin_dir = self.state / "bin"
        bin_dir.mkdir()
        if can_sudo:
            sudo = bin_dir / "sudo"
            # As sudo runs a command: with the system's folders of programs
            # (sudo's secure_path), after the session's own (apt-get below).
            sudo.write_text(f'#!/bin/sh\nPATH={bin_dir}:/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:'
                            '/sbin:/bin exec "$@"\n')
            sudo.chmod(0o755)
        # Packages are installed before the test, never by it: in the
        # namespace /etc is an overlay that is thrown away, so a package
        # installed from inside would be left half-configured on the machine.
        apt = bin_dir / "apt-get"
        apt.write_text('#!/bin/sh\necho "the snippet test installs no package: install them first '
                       '(tools/test-all.sh installs what the pages name): apt-get $*" >&2\nexit 1\n')
        apt.chmod(0o755)
        environment = {
            "HOME": str(home), "PATH": f"{bin_dir}:/usr/local/bin:/usr/bin:/bin",
            "LANG": "C.UTF-8", "LC_ALL": "C.UTF-8", "TERM": "dumb",
        }
        (self.state / "env").write_text("".join(
            f"export {key}={shlex.quote(value)}\n" for key, value in environment.items()))
        self.written = {}  # file -> where it was shown
        self.ran = []      # every command, for the check that each file is used
        self.failures = 0

    def fail(self, where, message):
        self.failures += 1
        print(f"FAILED {where}: {message}")

    def write(self, block):
        name = block.options["caption"]
        path = (self.cwd / name).resolve()
        if self.work not in path.parents:
            self.fail(block.where, f"{name} lies outside the work folder")
            return
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_text(block.body + "\n", encoding="utf-8")
        self.written[name] = block.where

    def run(self, block):
        try:
            steps = commands(block.body)
        except ValueError as problem:
            self.fail(block.where, str(problem))
            return False
        for command, expected in steps:
            if command.startswith("sudo ") and not self.can_sudo:
                print(f"SKIPPED {block.where}: '{command}' needs --isolate (a mount namespace)")
                return None
            self.ran.append(command)
            script = (f"set -a\nsource {shlex.quote(str(self.state / 'env'))}\n"
                      f"cd {shlex.quote(str(self.cwd))} || exit 99\n"
                      f"{command}\nstatus=$?\n"
                      f"pwd > {shlex.quote(str(self.state / 'cwd'))}\n"
                      f"export -p > {shlex.quote(str(self.state / 'env.next'))}\n"
                      f"exit $status\n")
            print(f"$ {command}", flush=True)
            run = subprocess.run(["bash", "--noprofile", "--norc", "-c", script],
                                 stdout=subprocess.PIPE, stderr=subprocess.STDOUT, env={},
                                 stdin=subprocess.DEVNULL)
            output = run.stdout.decode("utf-8", errors="replace").rstrip("\n")
            actual = output.split("\n") if output else []
            if run.returncode != 0:
                self.fail(block.where, f"'{command}' exited with status {run.returncode}:\n{output}")
                return False
            (self.state / "env.next").replace(self.state / "env")
            self.cwd = Path((self.state / "cwd").read_text().strip())
            if expected and not matches(expected, actual):
                self.fail(block.where, f"'{command}' printed\n{output}\n--- the page shows\n" +
                          "\n".join(expected))
                return False
        return True

    def doctest(self, page, sources):
        text = "\n".join(sources) + "\n"
        runner_file = self.state / (page.replace("/", "_") + ".doctest")
        runner_file.write_text(text, encoding="utf-8")
        code = ("import doctest, sys\n"
                f"failed, tried = doctest.testfile({str(runner_file)!r}, module_relative=False, "
                "optionflags=doctest.ELLIPSIS | doctest.NORMALIZE_WHITESPACE)\n"
                "print(f'{tried} examples, {failed} failed')\n"
                "sys.exit(1 if failed or not tried else 0)\n")
        environment = dict(os.environ, PYTHONPATH=str(self.python_path), HOME=str(self.work / "home"),
                           MPLBACKEND="Agg")
        run = subprocess.run(["/usr/bin/python3", "-c", code], cwd=self.work, env=environment,
                             stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        print(f"doctest {page}: {run.stdout.strip().splitlines()[-1] if run.stdout.strip() else ''}")
        if run.returncode != 0:
            self.fail(page, "doctest:\n" + run.stdout)

    def check_files_used(self):
        for name, where in self.written.items():
            # Named by a command: the file, its stem (a program built from
            # it) or its folder (a project configured there).
            words = [Path(name).name, Path(name).stem] + list(Path(name).parent.parts)
            used = [rf"(?<![\w.-]){re.escape(word)}(?![\w-])" for word in words if word != "."]
            if not any(re.search(pattern, command) for pattern in used for command in self.ran):
                self.fail(where, f"{name} is shown but no command uses it")


def copy_source(source, work):
    """The work folder: a copy of the source tree (no build/, no .git), as a
    checkout looks before the first build."""
    skipped = shutil.ignore_patterns("build", ".git", "node_modules", "*.egg-info", "__pycache__")
    for entry in source.iterdir():
        if entry.name in ("build", ".git"):
            continue
        if entry.is_dir():
            shutil.copytree(entry, work / entry.name, symlinks=True, ignore=skipped)
        else:
            shutil.copy2(entry, work / entry.name)


def run_pages(args, can_sudo):
    docs = args.source / "docs"
    order = toctree_order(docs)
    pages = args.pages or order
    unknown = [p for p in pages if p not in order]
    if unknown:
        print(f"not in the table of contents: {', '.join(unknown)}")
        return 1
    if args.work.exists():
        shutil.rmtree(args.work)
    args.work.mkdir(parents=True)
    copy_source(args.source, args.work)
    session = Session(args.source, args.work.resolve(), args.python_path, can_sudo)
    skipped = []
    for page in [p for p in order if p in pages]:
        for problem in indented_code(docs / f"{page}.md", f"docs/{page}.md"):
            session.fail(problem, "")
        sources = []
        for block in blocks(docs / f"{page}.md", f"docs/{page}.md"):
            if "caption" in block.options and re.fullmatch(r"[\w./-]+\.\w+", block.options["caption"]):
                session.write(block)
            elif block.language == "console":
                outcome = session.run(block)
                if outcome is None:
                    skipped.append(page)
                    break
                if outcome is False:
                    break
            elif block.language == "pycon":
                sources.append(block.body)
            elif block.language not in PLAIN:
                session.fail(block.where, f"a {block.language} block that nothing runs: give it a "
                             "file name (:caption:) and run it from a console block, or make it text")
        if sources and page not in skipped:
            session.doctest(page, sources)
    if not skipped:
        session.check_files_used()
    print(f"{len(pages)} pages, {len(session.ran)} commands, {session.failures} failures"
          + (f", skipped: {', '.join(skipped)}" if skipped else ""))
    if session.failures:
        return 1
    return SKIPPED if skipped else 0


def isolated(argv):
    """Runs this script again in a mount namespace (see --isolate)."""
    scratch = Path(tempfile.mkdtemp(prefix="wsj-snippets-ns-"))
    for folder in ("usr-local/bin", "usr-local/lib", "usr-local/include", "usr-local/share",
                   "etc-upper", "etc-work"):
        (scratch / folder).mkdir(parents=True)
    setup = (f"mount --make-rprivate / && "
             f"mount -t overlay overlay -o lowerdir=/etc,upperdir={scratch}/etc-upper,"
             f"workdir={scratch}/etc-work /etc && "
             f"mount --bind {scratch}/usr-local /usr/local && "
             f"exec {shlex.join([sys.executable, *argv, '--inside-namespace'])}")
    for prefix in (["unshare", "--mount"], ["unshare", "--user", "--map-root-user", "--mount"]):
        probe = subprocess.run([*prefix, "true"], capture_output=True)
        if probe.returncode == 0:
            status = subprocess.run([*prefix, "sh", "-c", setup]).returncode
            subprocess.run(["rm", "-rf", str(scratch)])
            return status
    subprocess.run(["rm", "-rf", str(scratch)])
    print("note: no mount namespace can be made here; pages with sudo are skipped")
    return None


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--source", type=Path, required=True)
    parser.add_argument("--work", type=Path, required=True)
    parser.add_argument("--python-path", type=Path, default=Path())
    parser.add_argument("--isolate", action="store_true")
    parser.add_argument("--inside-namespace", action="store_true", help=argparse.SUPPRESS)
    parser.add_argument("pages", nargs="*", metavar="PAGE", help="e.g. guides/c-api (default: all)")
    args = parser.parse_args()
    args.source = args.source.resolve()
    args.work = args.work.resolve()
    args.python_path = args.python_path.resolve()
    if args.isolate and not args.inside_namespace:
        under_local = [p for p in (args.source, args.work) if Path("/usr/local") in p.parents]
        if not under_local:
            status = isolated(sys.argv)
            if status is not None:
                return status
    return run_pages(args, can_sudo=args.inside_namespace)


if __name__ == "__main__":
    sys.exit(main())
