"""The native part of the karven package, built by the project's CMake build.

setuptools takes the metadata from pyproject.toml; this file adds what it cannot
say there: the version from CMake's project() and a build of the extension
karven._karven by CMake instead of by setuptools' compiler.

KARVEN_CMAKE_BUILD_DIR names a CMake build tree of this project that already
builds the module (KARVEN_PYTHON=ON, for this interpreter): the package then takes
its _karven from there after bringing the target up to date. Without it a build
tree of its own is configured under setuptools' build folder (build/pip), the
window program and the suites left out; CMAKE_BUILD_PARALLEL_LEVEL sets how many
jobs build it (all the cores by default).
"""

import glob
import os
import re
import shutil
import subprocess
import sys
from pathlib import Path

from setuptools import Extension, setup
from setuptools.command.build_ext import build_ext

SOURCE = Path(__file__).resolve().parent
TARGET = "karven_python"


def project_version():
    """The VERSION of project() in the top CMakeLists.txt, the one place it is kept."""
    text = (SOURCE / "CMakeLists.txt").read_text(encoding="utf-8")
    found = re.search(r"project\s*\(\s*KARVEN\s+VERSION\s+([0-9][0-9.]*)", text)
    if not found:
        raise RuntimeError("CMakeLists.txt: no version in project(KARVEN VERSION ...)")
    return found.group(1)


class CMakeExtension(Extension):
    """The native module, made by the CMake target of that name."""

    def __init__(self, name):
        super().__init__(name, sources=[])


class CMakeBuild(build_ext):
    def build_extension(self, ext):
        if not shutil.which("cmake"):
            raise RuntimeError("building karven needs CMake (Debian: cmake) with the "
                               "packages of tools/packages.txt")
        tree = os.environ.get("KARVEN_CMAKE_BUILD_DIR")
        if tree:
            tree = Path(tree).resolve()
            if not (tree / "CMakeCache.txt").is_file():
                raise RuntimeError(f"KARVEN_CMAKE_BUILD_DIR={tree}: not a CMake build tree "
                                   "(no CMakeCache.txt)")
        else:
            tree = Path(self.build_temp).resolve() / "cmake"
            self._configure(tree)
        command = ["cmake", "--build", str(tree), "--target", TARGET]
        if not os.environ.get("CMAKE_BUILD_PARALLEL_LEVEL"):
            command += ["-j", str(os.cpu_count() or 1)]
        subprocess.run(command, check=True)

        built = self._built_module(tree, ext)
        destination = Path(self.get_ext_fullpath(ext.name))
        destination.parent.mkdir(parents=True, exist_ok=True)
        shutil.copyfile(built, destination)

    def _configure(self, tree):
        tree.mkdir(parents=True, exist_ok=True)
        subprocess.run([
            "cmake", "-S", str(SOURCE), "-B", str(tree),
            "-DCMAKE_BUILD_TYPE=Release",
            "-DKARVEN_BUILD_GUI=OFF",
            "-DKARVEN_BUILD_TESTS=OFF",
            "-DKARVEN_PYTHON=ON",
            f"-DPython_EXECUTABLE={sys.executable}",
        ], check=True)

    def _built_module(self, tree, ext):
        """The file the target made: python/karven/_karven<suffix> in the build tree,
        for this interpreter's suffix."""
        suffix = Path(self.get_ext_filename(ext.name)).name[len("_karven"):]
        built = tree / "python" / "karven" / ("_karven" + suffix)
        if built.is_file():
            return built
        others = sorted(glob.glob(str(tree / "python" / "karven" / "_karven*")))
        raise RuntimeError(f"{built} was not built" + (
            f"; the tree has {', '.join(others)}: built for another interpreter "
            f"than {sys.executable}?" if others else ""))


setup(
    version=project_version(),
    ext_modules=[CMakeExtension("karven._karven")],
    cmdclass={"build_ext": CMakeBuild},
    options={"build": {"build_base": "build/pip"}},
)
