"""Builds wavelet_smooth's compiled part with the project's own CMake build.

pip install --no-build-isolation ./python  (from a checkout of the project)

The extension and the shared library it runs are made by CMake from the
project's sources, with the project's compiler flags (no fused multiply-add,
no fast-math), exactly as in a CMake build tree: target wsj_python of
python/CMakeLists.txt.  This step copies the extensions and the libraries (found
by the extension beside itself, through $ORIGIN) into the package.
Needs cmake, a C++20 compiler, pybind11 and numpy.
"""

import os
import re
import shutil
import subprocess
import sys
from pathlib import Path

from setuptools import Extension, setup
from setuptools.command.build_ext import build_ext

PACKAGE_DIR = Path(__file__).resolve().parent
PROJECT_DIR = PACKAGE_DIR.parent


def project_version():
    """MAJOR.MINOR.PATCH from the library's version header (its one home)."""
    header = (PROJECT_DIR / "include" / "wavelet_smooth_jni" / "version.h").read_text()
    parts = [re.search(rf"^#define RAMAN_DENOISE_VERSION_{part} +([0-9]+)$", header, re.M)
             for part in ("MAJOR", "MINOR", "PATCH")]
    if not all(parts):
        raise RuntimeError("include/wavelet_smooth_jni/version.h lacks a version number")
    return ".".join(part.group(1) for part in parts)


def pybind11_cmake_dir():
    try:
        import pybind11
    except ImportError:
        return None
    return pybind11.get_cmake_dir()


class CMakeBuild(build_ext):
    """Runs the CMake build of the package and collects its binaries."""

    def build_extension(self, ext):
        build_dir = Path(self.build_temp).resolve() / "cmake"
        configure = [
            "cmake", "-S", str(PROJECT_DIR), "-B", str(build_dir),
            "-DCMAKE_BUILD_TYPE=Release",
            "-DWSJ_BUILD_TESTS=OFF", "-DWSJ_BUILD_TOOLS=OFF", "-DWSJ_BUILD_PYTHON=ON",
            f"-DPython3_EXECUTABLE={sys.executable}",
        ]
        cmake_dir = pybind11_cmake_dir()
        if cmake_dir:
            configure.append(f"-Dpybind11_DIR={cmake_dir}")
        subprocess.run(configure, check=True)
        subprocess.run(["cmake", "--build", str(build_dir), "--target", "wsj_python",
                        "--parallel", str(os.cpu_count() or 1)], check=True)

        built = build_dir / "python"
        destination = Path(self.get_ext_fullpath(ext.name)).parent
        destination.mkdir(parents=True, exist_ok=True)
        for pattern in ("libwavelet_smooth_jni.so*", "libwavelet_smooth_io.so*"):  # an earlier build's
            for stale in destination.glob(pattern):
                stale.unlink()
        for name in (built / "binaries.txt").read_text().split():
            shutil.copy2(built / "wavelet_smooth" / name, destination / name)


setup(
    version=project_version(),
    ext_modules=[Extension("wavelet_smooth._core", sources=[])],
    cmdclass={"build_ext": CMakeBuild},
)
