#!/usr/bin/env python3
"""Writes the manual page wavelet-smooth(1) from the program's --help text.

    make_man_page.py [--emulator CMD] WAVELET_SMOOTH OUTPUT

The help text is the one home of what the options do; this script only
lays it out in roff: the usage line becomes SYNOPSIS, the paragraphs before
"Options:" DESCRIPTION (with "Input:", "Output:" ... as subsections), each
option an indented paragraph under OPTIONS, "Exit status:" EXIT STATUS and
"Examples:" EXAMPLES.  NAME and SEE ALSO are added.
"""

import argparse
import re
import shlex
import subprocess
import sys

HEADING = re.compile(r"^([A-Z][a-z]+(?: [a-z]+)?):(?:\s+(.*))?$")
OPTION = re.compile(r"^  (-\S.*?|    --\S.*?)(?:\s{2,}(\S.*))?$")
SECTIONS = {"Options": "OPTIONS", "Exit status": "EXIT STATUS", "Examples": "EXAMPLES"}


def escape(text, code=False):
    """roff text: backslashes and, in code, hyphens as minus signs."""
    text = text.replace("\\", "\\e")
    if code:
        text = text.replace("-", "\\-")
    return text


def line(text):
    """A line of text that roff does not read as a request."""
    return "\\&" + text if text.startswith((".", "'")) else text


def option_usage(usage):
    """-o, --output FILE  ->  bold names, italic values."""
    parts = []
    for piece in re.split(r"(,\s*|\s+\|\s+|\s+)", usage.strip()):
        if not piece:
            continue
        if re.fullmatch(r",\s*|\s+\|\s+|\s+", piece):
            parts.append(escape(piece))
        elif piece.startswith("-"):
            name, _, value = piece.partition("=")
            text = "\\fB" + escape(name, code=True) + "\\fR"
            if value:
                text += "=\\fI" + escape(value, code=True) + "\\fR"
            parts.append(text)
        elif re.fullmatch(r"[A-Z][A-Z_.]*|\[=?[A-Z]+\]", piece):
            parts.append("\\fI" + escape(piece, code=True) + "\\fR")
        else:
            parts.append(escape(piece, code=True))
    return "".join(parts)


def paragraphs(lines):
    block = []
    for text in lines:
        if text.strip():
            block.append(text)
        elif block:
            yield block
            block = []
    if block:
        yield block


def prose(block):
    """A paragraph; indented lines (lists, tables) kept as laid out."""
    out = [".PP"]
    indented = False
    for text in block:
        if text.startswith("  ") != indented:
            indented = not indented
            out.append(".RS 2\n.nf" if indented else ".fi\n.RE")
        out.append(line(escape(text.strip() if not indented else text[2:], code=indented)))
    if indented:
        out.append(".fi\n.RE")
    return out


def is_option(text):
    return text.startswith("  -") or text.startswith("      --")


def description_column(lines):
    """The column the option descriptions start in (the most common one)."""
    columns = {}
    for text in lines:
        match = OPTION.match(text)
        if is_option(text) and match and match.group(2):
            column = text.index(match.group(2), len(match.group(1)))
            columns[column] = columns.get(column, 0) + 1
    return max(columns, key=columns.get) if columns else 25


def options(block, column):
    """Each option a tagged paragraph; a list inside a description indented
    below the tag, the text after it too."""
    out = []
    shifted = False  # inside .RS after a list in the description

    def close():
        nonlocal shifted
        if shifted:
            out.append(".RE")
            shifted = False

    for text in block:
        if is_option(text):
            close()
            if len(text) > column and text[column - 1] == " " and text[column] != " ":
                usage, description = text[:column], text[column:]
            else:
                usage, description = text, ""
            out += [".TP", option_usage(usage.strip())]
            if description:
                out.append(line(escape(description.strip())))
            continue
        indent = len(text) - len(text.lstrip())
        if indent > column:  # a list inside the description
            if not shifted:
                out.append(".RS")
                shifted = True
            out.append(".RS 2\n.nf\n" + line(escape(text[column:], code=True)) + "\n.fi\n.RE")
        else:
            out.append(line(escape(text.strip())))
    close()
    return out


def exit_status(block):
    out = []
    for text in block:
        match = re.match(r"^  (\d+)\s+(.*)$", text)
        if match:
            out += [".TP", "\\fB" + match.group(1) + "\\fR", line(escape(match.group(2)))]
        elif text.startswith("  "):
            out.append(line(escape(text.strip())))
        else:
            out += [".PP", line(escape(text.strip()))]
    return out


def examples(block):
    out = []
    for text in block:
        out += [".PP", ".RS 2", ".nf", line(escape(text.strip(), code=True)), ".fi", ".RE"]
    return out


def man_page(help_text, version):
    lines = help_text.rstrip("\n").split("\n")
    usage = lines[0]
    if not usage.startswith("usage: wavelet-smooth "):
        raise SystemExit(f"unexpected first line of --help: {usage!r}")
    out = [
        f'.TH WAVELET-SMOOTH 1 "" "wavelet-smooth {version}" "User Commands"',
        ".SH NAME",
        "wavelet-smooth \\- denoise Raman spectra, keeping their background and scale",
        ".SH SYNOPSIS",
        ".B wavelet-smooth",
        "[\\fIOPTIONS\\fR] [\\fIINPUT\\fR...]",
        ".SH DESCRIPTION",
    ]
    section = "DESCRIPTION"
    column = description_column(lines)
    for block in paragraphs(lines[1:]):
        heading = HEADING.match(block[0])
        rest = block
        if heading:
            first = heading.group(2) or ""
            rest = ([first[:1].upper() + first[1:]] if first else []) + block[1:]
        if heading and heading.group(1) in SECTIONS:
            section = SECTIONS[heading.group(1)]
            out.append(".SH " + section)
        elif section not in ("DESCRIPTION", "NOTES") and not (
                section == "OPTIONS" and is_option(block[0])):
            # Prose after the options (and any heading of its own) are notes.
            section = "NOTES"
            out.append(".SH NOTES")
        if heading and heading.group(1) not in SECTIONS:
            out.append(".SS " + heading.group(1))
        if not rest:
            continue
        if section == "OPTIONS":
            out += options(rest, column)
        elif section == "EXIT STATUS":
            out += exit_status(rest)
        elif section == "EXAMPLES":
            out += examples(rest)
        else:
            out += prose(rest)
    out += [
        ".SH SEE ALSO",
        "The documentation of libwavelet_smooth_jni (the guide \\(lqThe command line\\(rq and",
        "the reference), built from the source tree by",
        ".BR tools/docs.sh ;",
        ".B wavelet-smooth --help",
        "prints the text this page is made of.",
    ]
    return "\n".join(out) + "\n"


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--emulator", default="", help="command that runs the program (cross builds)")
    parser.add_argument("program")
    parser.add_argument("output")
    args = parser.parse_args()
    command = shlex.split(args.emulator) + [args.program]
    help_text = subprocess.run(command + ["--help"], check=True, capture_output=True, text=True).stdout
    version_lines = subprocess.run(command + ["--version"], check=True, capture_output=True,
                                   text=True).stdout.split("\n")
    version = version_lines[0].split()[-1]
    with open(args.output, "w", encoding="utf-8") as page:
        page.write(man_page(help_text, version))
    return 0


if __name__ == "__main__":
    sys.exit(main())
