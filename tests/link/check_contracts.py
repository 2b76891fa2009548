"""Every call of the product headers carries its contract under the same
labels in the same order: Computes, Arguments, Aliasing, Memory, Threads,
Status codes.

    python3 check_contracts.py include/wavelet_smooth_jni.h
"""
import re
import sys
from pathlib import Path

LABELS = ["Computes:", "Arguments", "Aliasing:", "Memory:", "Threads:", "Status codes"]


def product_headers(umbrella):
    folder = umbrella.parent
    for name in re.findall(r'#include "(wavelet_smooth_jni/[a-z_]+\.h)"', umbrella.read_text()):
        yield folder / name


def contracts(header):
    """(names, comment) of each comment followed by WSJ_API declarations."""
    text = header.read_text()
    for match in re.finditer(r"/\*((?:(?!\*/).)*)\*/\s*((?:WSJ_API[^;]*;\s*)+)", text, re.S):
        yield re.findall(r"(raman_denoise\w*)\(", match.group(2)), match.group(1)


def main(umbrella):
    faults = []
    calls = 0
    for header in product_headers(Path(umbrella)):
        declared = set(re.findall(r"WSJ_API[^;(]*\b(raman_denoise\w*)\(", header.read_text()))
        covered = set()
        for names, comment in contracts(header):
            covered.update(names)
            places = [comment.find(label) for label in LABELS]
            if min(places) < 0 or places != sorted(places):
                missing = [label for label, place in zip(LABELS, places) if place < 0]
                faults.append(f"{header.name}: {', '.join(names)}: "
                              + (f"no {', '.join(missing)}" if missing else "labels out of order"))
        for name in sorted(declared - covered):
            faults.append(f"{header.name}: {name}: no contract comment right above it")
        calls += len(declared)
    for fault in faults:
        print("FAIL:", fault)
    if not faults:
        print(f"ok: {calls} product calls, each with its contract in the labels' order")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
