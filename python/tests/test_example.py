"""The map example runs end to end on a small map (figures written, the
cluster result bit-equal to denoise)."""

import subprocess
import sys

import pytest

from conftest import PROJECT_DIR

EXAMPLE = PROJECT_DIR / "python" / "examples" / "denoise_map.py"


def test_denoise_map_example(tmp_path):
    pytest.importorskip("matplotlib", reason="the example draws with matplotlib")
    pytest.importorskip("distributed", reason="the example runs a dask.distributed cluster")
    run = subprocess.run([sys.executable, str(EXAMPLE), "--size", "6", "--out", str(tmp_path)],
                         capture_output=True, text=True, timeout=300)
    assert run.returncode == 0, run.stderr
    assert "bit-equal to denoise: yes" in run.stdout
    assert "36/36" in run.stderr  # the progress display (tqdm or the plain line)
    for figure in ("pixel_before_after.png", "band_image.png"):
        assert (tmp_path / figure).read_bytes().startswith(b"\x89PNG")
