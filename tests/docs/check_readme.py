#!/usr/bin/env python3
"""Everything the README shows is run, as the README writes it.

    check_readme.py ROOT

The README holds the quick starts; the documentation's pages, which
run_snippets.py runs as one session, hold the same steps.  So each fenced
block of README.md must be run there exactly as it stands:

  * a ``console`` block: its commands are consecutive commands of one page
    (across that page's console blocks, in order), and every output the
    README shows is the output the page expects of that command;
  * a ``pycon`` block: its lines are consecutive lines of one page's
    doctest session (the page's pycon blocks, in order);
  * any other code block follows a line "Save as `NAME`:" and is the page's
    block with the caption NAME, the same language and the same text.

No other block may appear (nor an indented code block).  Every relative
link leads to a file of the source tree, or under build/ to a file a script
in tools/ makes; every #fragment names a heading of the README.
"""

import re
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
import run_snippets  # noqa: E402  (the runner's own reading of pages)

failures = []


def fail(message):
    failures.append(message)
    print("FAILED:", message)


def page_sessions(docs):
    """Per page of the table of contents: its commands (command, expected),
    its doctest lines, and its file blocks by caption."""
    sessions = {}
    for page in run_snippets.toctree_order(docs):
        commands, doctest, files = [], [], {}
        for block in run_snippets.blocks(docs / f"{page}.md", f"docs/{page}.md"):
            if "caption" in block.options:
                files[block.options["caption"]] = block
            elif block.language == "console":
                commands += run_snippets.commands(block.body)
            elif block.language == "pycon":
                doctest += block.body.split("\n")
        sessions[page] = (commands, doctest, files)
    return sessions


def contains(sequence, part, same):
    """Whether part is a run of consecutive items of sequence."""
    return any(all(same(sequence[start + k], item) for k, item in enumerate(part))
               for start in range(len(sequence) - len(part) + 1))


def shown_output_agrees(page_step, readme_step):
    (page_command, page_expected), (command, expected) = page_step, readme_step
    return command == page_command and (not expected or expected == page_expected)


def check_block(block, lines_before, sessions):
    if block.language == "console":
        steps = run_snippets.commands(block.body)
        where = [page for page, (commands, _, _) in sessions.items()
                 if contains(commands, steps, shown_output_agrees)]
        if not where:
            fail(f"{block.where}: these commands, with the output shown, are not run "
                 "one after the other by any page of docs/")
    elif block.language == "pycon":
        lines = block.body.split("\n")
        if not any(contains(doctest, lines, str.__eq__) for _, doctest, _ in sessions.values()):
            fail(f"{block.where}: this session is not part of any page's doctests")
    else:
        saved = re.fullmatch(r"Save as `([\w./-]+)`:", lines_before[-1] if lines_before else "")
        if not saved:
            fail(f"{block.where}: a {block.language or 'plain'} block that nothing runs: "
                 "say \"Save as `NAME`:\" above it, as a page that runs it does")
            return
        name = saved.group(1)
        pages = [page for page, (_, _, files) in sessions.items() if name in files and
                 files[name].language == block.language and files[name].body == block.body]
        if not pages:
            fail(f"{block.where}: {name} is not a page's {name} (same language and text)")


def heading_anchors(text):
    """GitHub's anchors: lower case, punctuation other than - and _ dropped,
    blanks as -."""
    anchors = set()
    for heading in re.findall(r"^#+ (.*)$", text, re.M):
        anchor = re.sub(r"[^\w\- ]", "", heading.strip().lower()).replace(" ", "-")
        anchors.add(anchor)
    return anchors


def check_links(root, text):
    anchors = heading_anchors(text)
    made_by_tools = "\n".join(path.read_text(encoding="utf-8", errors="replace")
                              for path in (root / "tools").glob("*.sh"))
    for target in re.findall(r"\]\(([^)\s]+)\)", text):
        if re.match(r"\w+://", target):
            continue
        path, _, fragment = target.partition("#")
        if not path:
            if fragment not in anchors:
                fail(f"README.md: link #{fragment} names no heading")
        elif path.startswith("build/"):
            if Path(path).name not in made_by_tools:
                fail(f"README.md: {path} is made by no script of tools/")
        elif not (root / path).exists():
            fail(f"README.md: {path} does not exist")


def main():
    root = Path(sys.argv[1]).resolve()
    readme = root / "README.md"
    text = readme.read_text(encoding="utf-8")
    for problem in run_snippets.indented_code(readme, "README.md"):
        fail(problem)
    sessions = page_sessions(root / "docs")
    lines = text.split("\n")
    shown = 0
    for block in run_snippets.blocks(readme, "README.md"):
        before = [line for line in lines[:block.line - 1] if line.strip()]
        check_block(block, before, sessions)
        shown += 1
    check_links(root, text)
    print(f"README.md: {shown} blocks, {len(failures)} failures")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
