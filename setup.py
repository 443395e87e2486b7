# SPDX-License-Identifier: GPL-3.0-or-later
"""Builds the imbrica package with the project's CMake build: the compiled module (the core's
computations), its Python parts (imbrica.distributed) and imbrica-cli. The version is the
project's own, from CMakeLists.txt. IMBRICA_BUILD_JOBS sets the build's parallel jobs (default:
the cores this process may use)."""
import os
import re
import shutil
import subprocess
import sys
from pathlib import Path

from setuptools import Extension, setup
from setuptools.command.build_ext import build_ext
from setuptools.command.build_py import build_py

TOP = Path(__file__).resolve().parent


def project_version():
    text = (TOP / "CMakeLists.txt").read_text()
    return re.search(r"project\(\s*Imbrica\s+VERSION\s+([0-9.]+)", text).group(1)


def cmake_build(build_temp):
    """Configures and builds the module and imbrica-cli (no window, tests or benchmarks) for
    this interpreter; returns the CMake build folder."""
    folder = Path(build_temp).resolve() / "cmake"
    # Ninja where it is installed: make's recursive passes cost a third more time. A folder
    # configured before keeps its generator, which CMake will not change, and CMAKE_GENERATOR
    # in the environment chooses as CMake's own.
    generator = []
    if (shutil.which("ninja") and not os.environ.get("CMAKE_GENERATOR") and
            not (folder / "CMakeCache.txt").exists()):
        generator = ["-G", "Ninja"]
    subprocess.run(["cmake", "-S", str(TOP), "-B", str(folder), *generator,
                    "-DCMAKE_BUILD_TYPE=Release",
                    "-DIMBRICA_BUILD_APP=OFF", "-DIMBRICA_BUILD_TESTS=OFF",
                    "-DIMBRICA_BUILD_BENCH=OFF", "-DIMBRICA_BUILD_PYTHON=ON",
                    f"-DIMBRICA_PYTHON={sys.executable}"], check=True)
    jobs = os.environ.get("IMBRICA_BUILD_JOBS") or str(len(os.sched_getaffinity(0)))
    subprocess.run(["cmake", "--build", str(folder), "--parallel", jobs, "--target",
                    "imbrica_python", "imbrica-cli"], check=True)
    return folder


class CMakeBuildExt(build_ext):
    """The extension is the shared object CMake built, copied where setuptools wants it."""

    def run(self):
        folder = cmake_build(self.build_temp)
        for ext in self.extensions:
            built = next((folder / "python").glob("imbrica*.so"))
            target = Path(self.get_ext_fullpath(ext.name))
            target.parent.mkdir(parents=True, exist_ok=True)
            shutil.copy2(built, target)
        scripts = Path(self.build_lib).parent / "imbrica-scripts"
        scripts.mkdir(parents=True, exist_ok=True)
        shutil.copy2(folder / "bin" / "imbrica-cli", scripts / "imbrica-cli")


class BuildPy(build_py):
    """The extension first, so that imbrica-cli exists when the data files are collected."""

    def run(self):
        self.run_command("build_ext")
        super().run()


# Everything the build writes stays in build-wheel/ (the metadata too, whose folder must exist).
(TOP / "build-wheel").mkdir(exist_ok=True)
setup(
    version=project_version(),
    # The compiled module is the package "imbrica"; its Python parts lie in the folder of the
    # same name beside it, which the module names as its package path.
    ext_modules=[Extension("imbrica", sources=[])],
    packages=["imbrica"],
    package_dir={"imbrica": "python/imbrica"},
    # A program, not a Python script: installed as it is into the environment's bin folder.
    # The rules page goes where imbrica-cli --help names it, beside the program.
    data_files=[("bin", ["build-wheel/imbrica-scripts/imbrica-cli"]),
                ("share/doc/imbrica", ["docs/rules.md"])],
    cmdclass={"build_ext": CMakeBuildExt, "build_py": BuildPy},
    options={"build": {"build_base": "build-wheel"}, "egg_info": {"egg_base": "build-wheel"}},
    zip_safe=False,
)
