"""wavelet_smooth.read: spectrum files as the command-line tool reads them.

The values against an independent parser (numpy.loadtxt, which rounds
decimal numbers correctly too), real exports with several axis columns and
missing values, maps, SPC files, and the denoised result of what read gives
against the command-line tool's output, bit for bit, when the tool is known
(WAVELET_SMOOTH_CLI, set by the CMake build)."""

import os
import subprocess
import warnings

import numpy as np
import pytest

import wavelet_smooth
from conftest import EXAMPLE_CSV, PROJECT_DIR

FORMATS = PROJECT_DIR / "tests" / "data" / "formats"


def test_values_as_numpy_reads_them():
    found = wavelet_smooth.read(EXAMPLE_CSV)
    table = np.loadtxt(EXAMPLE_CSV, delimiter=",", skiprows=1)
    assert found.layout == "columns"
    assert found.spectra.shape == (1, table.shape[0])
    assert found.spectra.dtype == np.float64 and found.spectra.flags.c_contiguous
    np.testing.assert_array_equal(found.axis, table[:, 0])
    np.testing.assert_array_equal(found.spectra[0], table[:, 1])
    assert found.names == ["intensity"]
    assert found.axis_name == "shift" and found.axis_kind == "raman shift"
    assert found.positions is None
    assert found.header == [["shift", "intensity"]]


@pytest.mark.parametrize("name, axis_name, kind, count, names, missing", [
    ("bwtek_bwram_ps_532.txt", "Raman Shift", "raman shift", 7, ["Dark", "Reference"], 9),
    ("wasatch_enlighten785_acetonitrile.csv", "Wavenumber", "wavenumber", 1, ["Processed"], 0),
    ("neegala_specapp_ps_532.csv", "Raman_Shift", "raman shift", 3, ["Raw_Data", "Background_Data"], 0),
    ("witec_ascii_si_wafer_nm.txt", "X-Axis", "wavelength", 1, ["Spectrum--000--Spec.Data 1"], 0),
])
def test_exports_with_axis_columns(name, axis_name, kind, count, names, missing):
    found = wavelet_smooth.read(FORMATS / name)
    assert found.axis_name == axis_name
    assert found.axis_kind == kind
    assert found.spectra.shape[0] == count
    assert found.names[:len(names)] == names
    assert np.isnan(found.axis[:missing]).all() and not np.isnan(found.axis[missing])


def test_missing_values_are_nan():
    found = wavelet_smooth.read(FORMATS / "wasatch_enlighten785_acetonitrile.csv")
    assert np.isnan(found.spectra[0, :10]).all()
    assert found.spectra[0, 10] == 38.5


def test_maps_have_positions():
    long_map = wavelet_smooth.read(FORMATS / "renishaw_wire_map_3_points.txt")
    assert long_map.layout == "long" and long_map.spectra.shape == (3, 70)
    np.testing.assert_array_equal(long_map.positions[1], [862.248962, -314.096400])
    wide = wavelet_smooth.read(FORMATS / "labspec_multiwell_map_wide.txt")
    assert wide.layout == "wide" and wide.spectra.shape == (24, 1212)
    np.testing.assert_array_equal(wide.positions[13], [2, 2])
    assert wide.names[13] == "2 2"


def test_spc():
    found = wavelet_smooth.read(FORMATS / "spc" / "m_evenz.spc")
    assert found.layout == "spc" and found.spectra.shape == (32, 171)
    assert found.axis[0] == 200 and found.axis_kind == "wavelength"
    # Subfiles on X axes of their own: one axis, each missing at the others' X.
    xyxy = wavelet_smooth.read(FORMATS / "spc" / "m_xyxy.spc")
    assert xyxy.spectra.shape[0] == 512
    assert np.count_nonzero(~np.isnan(xyxy.spectra)) == 4344
    assert (np.diff(xyxy.axis) < 0).all()


def test_options_share_the_command_line_names():
    table = FORMATS / "neegala_specapp_ps_532.csv"
    chosen = wavelet_smooth.read(table, axis_column="Wavelength", columns=[5, "Processed_Data"])
    assert chosen.axis_name == "Wavelength"
    assert chosen.names == ["Raw_Data", "Processed_Data"]
    assert wavelet_smooth.read(table, axis_column=2).axis_name == "Wavelength"
    # Notes name the keyword arguments, not the command line's options.
    assert "(axis_column=NAME|N chooses another axis)" in wavelet_smooth.read(table).notes[0]
    spc = wavelet_smooth.read(FORMATS / "spc" / "RAMAN.SPC", layout="long", columns=2)
    assert spc.notes == [f"{FORMATS / 'spc' / 'RAMAN.SPC'}: a Galactic SPC file has one axis and its spectra, "
                         "no columns to choose; not used: layout, columns"]
    as_columns = wavelet_smooth.read(FORMATS / "renishaw_wire_map_3_points.txt", layout="columns")
    assert as_columns.layout == "columns"
    assert wavelet_smooth.read(table, separator=",", decimal=".").spectra.shape == (3, 80)


def test_clear_exceptions(tmp_path):
    with pytest.raises(FileNotFoundError):
        wavelet_smooth.read(tmp_path / "missing.csv")
    with pytest.raises(IsADirectoryError):
        wavelet_smooth.read(tmp_path)
    broken = tmp_path / "broken.csv"
    broken.write_text("1.5\n2.5\n12x\n3.5\n")
    with pytest.raises(wavelet_smooth.SpectrumFileError, match=r"broken.csv:3:1: not a number: '12x' \(column 1\)"):
        wavelet_smooth.read(broken)
    ambiguous = tmp_path / "ambiguous.txt"
    ambiguous.write_text("".join(f"{1000 + k},{k % 10}{k % 7}{k % 3}\n" for k in range(80)))
    with pytest.raises(wavelet_smooth.SpectrumFileError, match=r"ambiguous: .* decimal=") as refused:
        wavelet_smooth.read(ambiguous)
    assert "--" not in str(refused.value)
    with pytest.raises(ValueError, match=r"columns=9: no such column"):
        wavelet_smooth.read(EXAMPLE_CSV, columns=9)
    with pytest.raises(ValueError, match="layout must be one of"):
        wavelet_smooth.read(EXAMPLE_CSV, layout="rows")
    with pytest.raises(ValueError, match="separator must be one of"):
        wavelet_smooth.read(EXAMPLE_CSV, separator=":")
    with pytest.raises(TypeError):
        wavelet_smooth.read(EXAMPLE_CSV, axis_column=1.5)
    with pytest.raises(ValueError, match="from 1"):
        wavelet_smooth.read(EXAMPLE_CSV, axis_column=0)


@pytest.mark.skipif(not os.environ.get("WAVELET_SMOOTH_CLI"), reason="WAVELET_SMOOTH_CLI names no wavelet-smooth")
def test_denoised_as_the_command_line_tool_denoises(tmp_path):
    # 1024 samples of two spectra (the any-length path) and a NaN inside.
    rows = EXAMPLE_CSV.read_text().splitlines()[:1025]
    lines = [rows[0] + ",second"]
    for k, row in enumerate(rows[1:]):
        shift, value = row.split(",")
        lines.append(f"{shift},{value},{'NaN' if k == 500 else float(value) * 2}")
    table = tmp_path / "table.csv"
    table.write_text("\n".join(lines) + "\n")
    out = subprocess.run([os.environ["WAVELET_SMOOTH_CLI"], "--precision", "17", str(table)], check=True,
                         capture_output=True, text=True).stdout
    cli = np.loadtxt(out.splitlines()[1:], delimiter=",")
    found = wavelet_smooth.read(table)
    np.testing.assert_array_equal(cli[:, 0], found.axis)
    np.testing.assert_array_equal(cli[:, 1], wavelet_smooth.denoise(found.spectra[0], found.axis))
    # The second spectrum: denoised on the axis without its missing sample.
    keep = ~np.isnan(found.spectra[1])
    denoised = wavelet_smooth.denoise(found.spectra[1][keep], found.axis[keep])
    np.testing.assert_array_equal(cli[keep, 2], denoised)
    assert np.isnan(cli[500, 2])


@pytest.mark.skipif(not os.environ.get("WAVELET_SMOOTH_CLI"), reason="WAVELET_SMOOTH_CLI names no wavelet-smooth")
@pytest.mark.parametrize("name", [
    "bwtek_bwram_ps_532.txt",                 # ';', decimal comma, blank axis fields, passed-through axes
    "wasatch_enlighten785_acetonitrile.csv",  # NA in the first rows
    "witec_ascii_si_wafer_nm.txt",            # a units line
    "renishaw_wire_map_3_points.txt",         # a map in long format
    "labspec_multiwell_map_wide.txt",         # one spectrum per row
    "spc/RAMAN.SPC",                          # SPC, written as CSV
])
def test_real_exports_denoised_as_the_command_line_tool_denoises(tmp_path, name):
    # The tool's output read back by the same reader (its numbers are the
    # shortest text of each double, so they read back exactly): each spectrum
    # is what denoise gives for read's values over their samples with a value
    # on an axis value, and the others are as read.
    output = tmp_path / "out.txt"
    subprocess.run([os.environ["WAVELET_SMOOTH_CLI"], "-o", str(output), str(FORMATS / name)], check=True,
                   capture_output=True)
    found = wavelet_smooth.read(FORMATS / name)
    result = wavelet_smooth.read(output)
    assert result.spectra.shape == found.spectra.shape
    np.testing.assert_array_equal(result.axis, found.axis)
    for k, spectrum in enumerate(found.spectra):
        keep = np.isfinite(spectrum) & np.isfinite(found.axis)
        with warnings.catch_warnings():
            # A column of zeros (B&W Tek's) comes back NaN, as from the tool.
            warnings.filterwarnings("ignore", "1 of 1 spectra of finite samples came back NaN", RuntimeWarning)
            denoised = wavelet_smooth.denoise(spectrum[keep], found.axis[keep])
        np.testing.assert_array_equal(result.spectra[k][keep], denoised)
        np.testing.assert_array_equal(result.spectra[k][~keep], spectrum[~keep])
