"""Builds wavelet_smooth's compiled part with the project's own CMake build.

pip install --no-build-isolation ./python  (from a checkout of the project)

The extension and the shared library it runs are made by CMake from the
project's sources, with the project's compiler flags (no fused multiply-add,
no fast-math), exactly as in a CMake build tree: target wsj_python of
python/CMakeLists.txt.  This step copies the extension and the library (found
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
    text = (PROJECT_DIR / "CMakeLists.txt").read_text()
    match = re.search(r"project\(\s*wavelet_smooth_jni\s+VERSION\s+([0-9.]+)", text)
    if not match:
        raise RuntimeError("no project version in CMakeLists.txt")
    return match.group(1)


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

        built = build_dir / "python" / "wavelet_smooth"
        destination = Path(self.get_ext_fullpath(ext.name)).parent
        destination.mkdir(parents=True, exist_ok=True)
        binaries = list(built.glob("_core*.so")) + list(built.glob("libwavelet_smooth_jni.so*"))
        if len(binaries) < 2:
            raise RuntimeError(f"the CMake build left no extension or library in {built}")
        for binary in binaries:
            shutil.copy2(binary, destination / binary.name)


setup(
    version=project_version(),
    ext_modules=[Extension("wavelet_smooth._core", sources=[])],
    cmdclass={"build_ext": CMakeBuild},
)
