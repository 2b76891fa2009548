#!/usr/bin/env python3
"""Writes the structured seeds of the fuzz corpus (tests/fuzz/corpus/).

    make_seeds.py

The binary targets read their input through libFuzzer's FuzzedDataProvider,
which takes integers from the end of the input, most significant byte first,
using as many bytes as the range needs.  Seeds are built as the list of
values a target consumes, then laid out that way.  The table seeds are the
bytes of a spectrum file after one byte of options (decimal mark, bound on
the numbers).
"""
import os
import struct

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
CORPUS = os.path.join(ROOT, "tests", "fuzz", "corpus")
SAMPLES = 1501


class Seed:
    """Values in the order a target consumes them."""

    def __init__(self):
        self.stream = bytearray()

    def integer(self, value, low, high):
        span = high - low
        count = 0
        while count < 8 and (span >> (8 * count)) > 0:
            count += 1
        offset = value - low
        assert 0 <= offset <= span
        self.stream += offset.to_bytes(count, "big") if count else b""
        return self

    def kind(self, value):  # fuzz::ValueKind
        return self.integer(value, 0, 3)

    def positive(self, v):  # ValueKind::kPositive: uint16 + uint8 / 256
        whole = max(0, min(65535, int(v)))
        fraction = max(0, min(255, int(round((v - whole) * 256))))
        return self.integer(whole, 0, 65535).integer(fraction, 0, 255)

    def moderate(self, v):  # ValueKind::kModerate: int16 / 256
        return self.integer(max(-32768, min(32767, int(round(v * 256)))), -32768, 32767)

    def small(self, v):  # ValueKind::kSmallInteger
        return self.integer(v, -8, 8)

    def raw(self, v):  # ValueKind::kRawBits
        return self.integer(struct.unpack("<Q", struct.pack("<d", v))[0], 0, 2**64 - 1)

    def data(self):
        return bytes(reversed(self.stream))


def spectrum(path, column):
    values = []
    with open(path) as f:
        for line in f:
            fields = line.replace(",", " ").split()
            try:
                values.append(float(fields[column]))
            except (ValueError, IndexError):
                continue
    assert len(values) == SAMPLES, path
    return values


def write(target, name, content):
    folder = os.path.join(CORPUS, target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(content)


def with_spikes(counts, k):
    """Spectrum k of a scene: the counts a few per cent brighter per
    spectrum, with spikes of one to three samples where the others have
    none."""
    values = [v * (1.0 + 0.03 * k) for v in counts]
    for start, heights in ((200 + 97 * k, (9000.0,)), (640 + 31 * k, (4000.0, 7000.0)),
                           (1100 + 53 * k, (3000.0, 8000.0, 2500.0))):
        for j, h in enumerate(heights):
            if start + j < len(values):
                values[start + j] = min(65535.0, values[start + j] + h)
    return values


def write_entry_point_seeds(example, basalt):
    """Seeds of the any-length, batch, despiking and report targets: measured
    spectra (at counts up to 65535) with spikes, on the options each target
    draws first."""
    # any_length: n, edges, axis kind, k, value kind, the axis's draws, the
    # samples, then the batch (count, threads, cancel at).
    for name, n, edges, axis_kind, descending, count, cancel in (
            ("equally_spaced_1501", 1501, 0, 0, False, 2, -1),
            ("uneven_1024_mirrored", 1024, 1, 2, False, 3, 1),
            ("descending_3000", 3000, 0, 1, True, 1, -1),
            ("short_200", 200, 1, 2, True, 2, 2)):
        seed = Seed().integer(n, 0, 4200).integer(edges, -1, 2).integer(axis_kind, 0, 3).integer(3, -20, 20)
        seed.kind(3)
        if axis_kind != 0:
            seed.integer(1600, -32768, 32767).integer(int(descending), 0, 255).integer(63, 0, 255)
            if axis_kind == 2:
                for i in range(n):
                    seed.positive((i * 37) % 1000)
        for i in range(n):
            seed.positive(example[i % SAMPLES])
        seed.integer(count, 0, 3).integer(2, 1, 3).integer(cancel, -1, count)
        write("any_length", name, seed.data())

    # batch: count, threads, mode, map width (index), band (index), edges,
    # baseline-free, baseline-free = out, reports, masks, cancel at, values.
    for name, count, mode, width, band, cancel in (
            ("sequence_of_three", 3, 2, 0, 0, -1),
            ("map_rows_of_two_cancelled", 4, 3, 4, 2, 5),
            ("alone_band_four", 2, 1, 0, 4, -1),
            ("map_of_the_largest_width", 3, 3, 7, 0, -1),
            ("plain", 2, 0, 0, 0, 1)):
        seed = Seed().integer(count, 0, 4).integer(2, 1, 3).integer(mode, -1, 4).integer(width, 0, 7)
        seed.integer(band, 0, 8).integer(1, 0, 7).integer(1, 0, 255).integer(1, 0, 15)
        seed.integer(1, 0, 255).integer(1, 0, 255)
        seed.integer(cancel, -1, 2 * count if mode in (2, 3) else count).kind(3)
        for k in range(count):
            for v in with_spikes(basalt if k == 1 else example, k):
                seed.positive(v)
        write("batch", name, seed.data())

    # despike: n, count, band (index), map width (index), value kind, the
    # samples, then the batch (threads, mode, cancel at).
    for name, n, count, width, mode, cancel in (
            ("sequence_of_three_500", 500, 3, 0, 2, -1),
            ("map_of_one_row_1501", 1501, 2, 6, 3, 2),
            ("alone_17", 17, 3, 3, 1, 1),
            ("alone_of_four", 300, 4, 1, 1, -1)):
        seed = Seed().integer(n, 0, 1600).integer(count, 0, 4).integer(0, 0, 5).integer(width, 0, 6).kind(3)
        for k in range(max(count, 1)):
            spectrum = with_spikes(example, k)
            for i in range(n):
                seed.positive(spectrum[(i * SAMPLES) // n])
        seed.positive(0.0)
        seed.integer(2, 1, 3).integer(mode, 0, 4).integer(cancel, -1, 2 * count if mode in (2, 3) else count)
        write("despike", name, seed.data())

    # report: n, k, value kind, x, y, spikes, safeguard, with report (mode,
    # band index), any length with report (n, mode, axis, its positions).
    for name, n, mode, any_n, axis in (("alone_with_axis", 1501, 1, 800, True),
                                       ("off_no_axis", 900, 0, 2000, False)):
        seed = Seed().integer(n, 0, SAMPLES).integer(4, -20, 20).kind(3)
        spiked = with_spikes(example, 0)
        for v in spiked:
            seed.positive(v)
        for v in example:
            seed.positive(v * 0.9)
        seed.integer(3, -1, 50).integer(0, -2, 2).integer(mode, -1, 2).integer(0, 0, 3)
        seed.integer(any_n, 0, 3200).integer(mode, 0, 1).integer(int(axis), 0, 255)
        seed.integer(800, -32768, 32767)
        if axis:
            for i in range(any_n):
                seed.integer((i * 13) % 64, 0, 63)
        write("report", name, seed.data())


def main():
    example = spectrum(os.path.join(ROOT, "data", "example", "raman_example.csv"), 1)
    basalt = spectrum(os.path.join(ROOT, "tests", "data", "rock_basalt_ipgp_G2_phase3.txt"), 0)
    peak = max(max(example), max(basalt))
    # Counts up to 65535: the measured spectra rescaled to that range.
    example_counts = [v * 60000.0 / peak for v in example]
    basalt_counts = [v * 60000.0 / peak for v in basalt]

    for name, counts in (("example_spectrum", example_counts), ("basalt_spectrum", basalt_counts)):
        seed = Seed().kind(3).integer(3, -20, 20)
        for v in counts:
            seed.positive(v)
        write("raman_denoise", name, seed.data())

        seed = Seed().kind(3).kind(2)
        for v in counts:
            seed.positive(v)
        for i in range(SAMPLES):
            seed.small((i % 17) - 8)
        write("histcounts", name, seed.data())

    seed = Seed().kind(0).integer(0, -20, 20)
    for i, v in enumerate(example):
        seed.raw(float("nan") if i == 700 else v)
    write("raman_denoise", "example_with_nan", seed.data())

    # Medians and selections: the measured values, then many ties.
    for name, kind, encode in (("spectrum", 1, None), ("ties", 2, None)):
        seed = Seed().kind(kind).integer(1, -2, 40).integer(SAMPLES, -2, SAMPLES + 2)
        seed.integer(1000, -2, SAMPLES + 2).integer(751, -2, SAMPLES + 2)
        for i in range(SAMPLES):
            if kind == 1:
                seed.moderate(example[i] / peak * 100.0)
            else:
                seed.small((i * 7) % 5 - 2)
        write("selection", name, seed.data())

    # Cubic fits: abscissae 1..1501 scaled into the moderate range, the
    # measured spectrum as ordinates; and small integers on a cubic.
    seed = Seed().integer(2, -30, 30).integer(SAMPLES, -2, SAMPLES + 2).integer(1, 0, 255)
    for c in (1, -2, 0, 3):
        seed.integer(c, -8, 8)
    seed.kind(1).kind(1)
    for i in range(SAMPLES):
        seed.moderate((i - 750) / 8.0)
    for v in example:
        seed.moderate(v / peak * 100.0)
    write("polyfit", "spectrum_fit", seed.data())
    seed = Seed().integer(0, -30, 30).integer(9, -2, SAMPLES + 2).integer(1, 0, 255)
    for c in (1, -2, 0, 3):
        seed.integer(c, -8, 8)
    seed.kind(2).kind(2)
    for t in (-4, -3, -1, 0, 1, 2, 4, 5, 7):
        seed.small(t)
    write("polyfit", "small_cubic", seed.data())

    # MODWT: the spectrum analysed, and a 5 x 64 matrix synthesised.
    seed = Seed().integer(1, -30, 30).integer(1, 0, 255).integer(SAMPLES, 0, SAMPLES + 2)
    for v in example:
        seed.moderate(v / peak * 100.0)
    write("modwt", "spectrum_analysis", seed.data())
    seed = Seed().integer(-1, -30, 30).integer(0, 0, 255).integer(5, -1, 24).integer(64, -1, 3000)
    for i in range(5 * 64):
        seed.moderate(((i * 37) % 101 - 50) / 4.0)
    write("modwt", "matrix_synthesis", seed.data())

    # Transforms: a Bluestein length, a power of two, a one-point input.
    for name, n, m in (("bluestein_1501", 1501, 1501), ("radix2_256", 256, 300), ("single", 1, 1)):
        seed = Seed().integer(0, 0, 255).integer(n, -2, 5000).integer(5, -30, 30).integer(m, 0, 5000)
        for i in range(m):
            seed.moderate(example[i % SAMPLES] / peak * 100.0)
        write("transforms", name, seed.data())

    # Dynamic arrays: grow, write, shrink, grow again, permute.
    seed = Seed().integer(2, 1, 3)
    for rows, cols in ((10, 1), (5, 1), (10, 1), (1501, 2), (3, 4)):
        seed.integer(0, 0, 2).integer(1, 0, 3).integer(rows, -3, 2100)
        seed.integer(1, 0, 3).integer(cols, -3, 2100).integer(1, 0, 255)
        if rows * cols <= 64:  # a write consumes one value per element
            seed.integer(1, 0, 2)
            for i in range(rows * cols):
                seed.moderate(i + 1.0)
    seed.integer(2, 0, 2).integer(1, 0, 3).integer(1501, -3, 2100).integer(1, 0, 3).integer(1, -3, 2100)
    seed.integer(1, 0, 3).integer(2, 0, 3)
    write("dynarray", "grow_shrink_permute", seed.data())

    write_entry_point_seeds(example_counts, basalt_counts)

    # Tables: the bundled example (header, two columns), one intensity per
    # line, tab- and blank-separated small tables, CRLF line ends.
    with open(os.path.join(ROOT, "data", "example", "raman_example.csv"), "rb") as f:
        write("table", "example_csv", b"\x05" + f.read())
    with open(os.path.join(ROOT, "tests", "data", "rock_basalt_ipgp_G2_phase3.txt"), "rb") as f:
        write("table", "one_column", b"\x05" + f.read())
    write("table", "tabs_with_header", b"\x02shift\ta\tb\n100\t1.5\t2\n101\t-3e2\tnan\n")
    write("table", "blanks_crlf", b"\x02  1  2.5 \r\n  2   inf\r\n")
    write("table", "three_samples", b"\x04intensity\n1\n2\n3\n")
    # Instrument exports (cut down, tests/data/formats/), the other
    # dialects, encodings and JCAMP-DX forms.
    formats = os.path.join(ROOT, "tests", "data", "formats")
    for name in sorted(os.listdir(formats)):
        with open(os.path.join(formats, name), "rb") as f:
            write("table", "export_" + name.split(".")[0], b"\x00" + f.read())
    semicolons = "shift;A;B\r\n150,25;812,5;0,5\r\n151,5;799,125;-1,25\r\n152,75;NaN;3e3\r\n"
    write("table", "semicolon_decimal_comma", b"\x00" + semicolons.encode())
    write("table", "utf16_little_endian", b"\x00\xff\xfe" + semicolons.encode("utf-16-le"))
    write("table", "utf16_big_endian", b"\x00\xfe\xff" + semicolons.encode("utf-16-be"))
    write("table", "decimal_comma_or_separator", b"\x00" + b"3189,305\n3190,306\n3191,5\n")
    write("table", "decimal_comma_given", b"\x02" + b"3189,305\n3190,306\n3191,5\n")
    write("table", "map_long_format",
          b"\x00#X\t#Y\t#Wave\t#Intensity\n1\t2\t100\t5\n1\t2\t101\t6\n3\t4\t100\t7\n3\t4\t101\t8\n")
    write("table", "jcamp_xydata",
          b"\x00##TITLE=t\r\n##JCAMP-DX=4.24 $$ c\r\n##FIRSTX=1000\r\n##LASTX=988\r\n##NPOINTS=7\r\n"
          b"##XFACTOR=0.01\r\n##YFACTOR=0.25\r\n##XYDATA=(X++(Y..Y))\r\n100000 10 12 14\r\n"
          b"99400 16,18\r\n99000 20 22\r\n##END=\r\n")
    write("table", "jcamp_xypoints",
          b"\x00##TITLE=t\n##JCAMP-DX=4.24\n##NPOINTS=3\n##XYPOINTS=(XY..XY)\n1000, 10; 998, 12\n996,14\n##END=\n")
    write("table", "jcamp_squeezed",
          b"\x00##TITLE=t\n##JCAMP-DX=4.24\n##FIRSTX=1\n##LASTX=3\n##NPOINTS=3\n##XYDATA=(X++(Y..Y))\n1@AJ\n")


if __name__ == "__main__":
    main()
