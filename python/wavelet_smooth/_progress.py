"""Progress display for long batches: a tqdm bar if tqdm is installed, else
one line on standard error rewritten in place."""

import contextlib
import sys

_DESCRIPTION = "denoise"


class _PlainLine:
    """``denoise: 1200/10000 spectra (12%)`` on standard error."""

    def __init__(self, total):
        self._total = total
        self._shown = None

    def update_to(self, done, total):
        if done == self._shown:
            return
        self._shown = done
        percent = 100 * done // total if total else 100
        sys.stderr.write(f"\r{_DESCRIPTION}: {done}/{total} spectra ({percent}%)")
        sys.stderr.flush()

    def close(self):
        if self._shown is not None:
            sys.stderr.write("\n")
            sys.stderr.flush()


class _TqdmBar:
    def __init__(self, tqdm, total):
        self._bar = tqdm(total=total, desc=_DESCRIPTION, unit="spectra")

    def update_to(self, done, total):
        self._bar.update(done - self._bar.n)

    def close(self):
        self._bar.close()


def _new_display(total):
    try:
        from tqdm.auto import tqdm
    except ImportError:
        return _PlainLine(total)
    return _TqdmBar(tqdm, total)


@contextlib.contextmanager
def progress_report(enabled, total):
    """Yields report(done, total) for the library's progress calls, or None."""
    if not enabled:
        yield None
        return
    display = _new_display(total)
    try:
        yield display.update_to
    finally:
        display.close()
