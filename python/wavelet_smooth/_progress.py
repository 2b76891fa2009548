"""Progress display for long batches: a tqdm bar if tqdm is installed, else
a plain line on standard error."""

import contextlib
import sys

_DESCRIPTION = "denoise"


class _PlainLine:
    """``denoise: 1200/10000 spectra (12%)`` on standard error: rewritten in
    place on a terminal, a new line per tenth of the work otherwise (logs)."""

    def __init__(self, total):
        self._in_place = sys.stderr.isatty()
        self._shown = None

    def update_to(self, done, total):
        percent = 100 * done // total if total else 100
        step = percent if self._in_place else percent // 10
        if step == self._shown and done < total:
            return
        self._shown = step
        line = f"{_DESCRIPTION}: {done}/{total} spectra ({percent}%)"
        sys.stderr.write(f"\r{line}" if self._in_place else f"{line}\n")
        sys.stderr.flush()

    def close(self):
        if self._in_place and self._shown is not None:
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
