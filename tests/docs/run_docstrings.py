#!/usr/bin/env python3
"""Runs the examples of wavelet_smooth's docstrings, which the Python
reference shows, as doctests.

    run_docstrings.py PACKAGE_DIR
"""

import doctest
import importlib
import pkgutil
import sys

sys.path.insert(0, sys.argv[1])
package = importlib.import_module("wavelet_smooth")
failed = tried = 0
for module in [package] + [importlib.import_module(f"wavelet_smooth.{info.name}")
                           for info in pkgutil.iter_modules(package.__path__)
                           if not info.name.startswith("_core")]:
    result = doctest.testmod(module, optionflags=doctest.ELLIPSIS | doctest.NORMALIZE_WHITESPACE)
    failed += result.failed
    tried += result.attempted
print(f"{tried} docstring examples, {failed} failed")
sys.exit(1 if failed or not tried else 0)
