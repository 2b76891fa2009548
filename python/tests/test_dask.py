"""denoise_dask: lazy, chunking-independent, and bit-equal to denoise on the
threaded scheduler and on a two-process dask.distributed cluster."""

import numpy as np
import pytest

import wavelet_smooth
from conftest import SAMPLES, assert_same_bits, synthetic_spectra

da = pytest.importorskip("dask.array")

# Generous: two worker processes start in a few seconds even on a loaded
# two-core machine; the limits only keep a broken cluster from hanging.
CLUSTER_TIMEOUT = "60s"
RESULT_TIMEOUT = 120


def _map(rows=3, columns=4):
    return synthetic_spectra(rows * columns, seed=21).reshape(rows, columns, SAMPLES)


@pytest.fixture(scope="module")
def client():
    distributed = pytest.importorskip("distributed")
    with distributed.LocalCluster(n_workers=2, threads_per_worker=1, processes=True,
                                  host="127.0.0.1", dashboard_address=None,
                                  worker_dashboard_address=None,
                                  timeout=CLUSTER_TIMEOUT) as cluster, \
            distributed.Client(cluster, timeout=CLUSTER_TIMEOUT) as client:
        yield client


class TestLocalScheduler:
    def test_lazy_until_computed(self, monkeypatch):
        calls = []
        monkeypatch.setattr(wavelet_smooth._dask, "denoise",
                            lambda *args, **kwargs: calls.append(1) or np.zeros((1, 1)))
        lazy = wavelet_smooth.denoise_dask(da.ones((4, SAMPLES), chunks=(2, SAMPLES)))
        assert len(calls) == 1  # the argument check only, no block
        assert isinstance(lazy, da.Array)
        assert lazy.shape == (4, SAMPLES) and lazy.dtype == np.float64

    @pytest.mark.parametrize("chunks", [(1, 2, SAMPLES), (3, 1, 500), (2, 3, 7)],
                             ids=["whole spectra", "split spectra", "tiny chunks"])
    def test_equals_denoise_whatever_the_chunks(self, chunks):
        cube = _map()
        lazy = wavelet_smooth.denoise_dask(da.from_array(cube, chunks=chunks))
        assert lazy.chunks[2] == (SAMPLES,)
        assert_same_bits(lazy.compute(scheduler="threads"), wavelet_smooth.denoise(cube))

    def test_exact_edges(self):
        cube = _map()
        lazy = wavelet_smooth.denoise_dask(da.from_array(cube, chunks=(1, 2, SAMPLES)), exact=True)
        assert_same_bits(lazy.compute(scheduler="threads"), wavelet_smooth.denoise(cube, exact=True))

    def test_spectra_along_the_first_axis(self):
        stack = np.ascontiguousarray(_map().reshape(-1, SAMPLES).T)
        lazy = wavelet_smooth.denoise_dask(da.from_array(stack, chunks=(300, 5)), axis=0)
        assert_same_bits(lazy.compute(scheduler="threads"),
                         wavelet_smooth.denoise(stack, axis=0))

    def test_numpy_input_and_float32(self):
        stack = _map().reshape(-1, SAMPLES).astype(np.float32)
        assert_same_bits(wavelet_smooth.denoise_dask(stack).compute(scheduler="sync"),
                         wavelet_smooth.denoise(stack))


# name: (call, exception type, words the message must hold); raised at call
# time, before anything is computed
ERRORS = {
    "complex": (lambda: wavelet_smooth.denoise_dask(da.ones((2, SAMPLES), dtype=complex)),
                TypeError, "complex"),
    "axis out of range": (lambda: wavelet_smooth.denoise_dask(da.ones((2, SAMPLES)), axis=3),
                          ValueError, "axis 3"),
    "shift of another length": (
        lambda: wavelet_smooth.denoise_dask(da.ones((2, SAMPLES)), np.arange(10.0)),
        ValueError, "10 values"),
    "unknown length": (
        lambda: wavelet_smooth.denoise_dask(
            da.ones((2, SAMPLES), chunks=(1, SAMPLES)).T[da.ones(SAMPLES) > 0].T),
        ValueError, "unknown"),
    "empty spectral axis": (lambda: wavelet_smooth.denoise_dask(da.ones((2, 0))), ValueError,
                            "empty"),
}


@pytest.mark.parametrize("call, kind, words", ERRORS.values(), ids=ERRORS.keys())
def test_errors_at_call_time(call, kind, words):
    with pytest.raises(kind) as raised:
        call()
    assert words in str(raised.value)


def test_two_process_cluster_equals_denoise(client):
    cube = _map(rows=4, columns=5)
    lazy = wavelet_smooth.denoise_dask(da.from_array(cube, chunks=(1, 5, 750)))
    future = client.compute(lazy)
    result = future.result(timeout=RESULT_TIMEOUT)
    assert_same_bits(result, wavelet_smooth.denoise(cube))
    # the blocks ran in the worker processes, which imported the package
    workers = client.run(lambda: "wavelet_smooth._core" in __import__("sys").modules)
    assert len(workers) == 2 and any(workers.values())
