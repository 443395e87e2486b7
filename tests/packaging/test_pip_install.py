# SPDX-License-Identifier: GPL-3.0-or-later
"""The module installed as a Python package: `pip install --no-build-isolation .` into a fresh
virtual environment, and the wheel of `python3 -m build --no-isolation --wheel` installed into
another, each imported and used outside the source and build trees, offline."""
import importlib.util
import os
import re
import subprocess
import sys
from pathlib import Path

import pytest

SOURCE = Path(os.environ["IMBRICA_SOURCE_DIR"])
PYTHON = "/usr/bin/python3"  # Debian's, whose numpy the environments see

CHECK = r"""
import os, re, subprocess, sys
import numpy as np
import imbrica, imbrica.distributed
from imbrica import _batch
source = sys.argv[1]
assert not os.path.abspath(imbrica.__file__).startswith(source), imbrica.__file__
assert imbrica.__file__.startswith(sys.prefix), (imbrica.__file__, sys.prefix)
print(imbrica.__version__)
frame = np.zeros((4, 6, 3), np.uint8)
frame[:, 3:] = (200, 40, 10)
assert imbrica.attributes(frame).shape == (9, 4, 6)
cli = _batch.cli_path()
assert cli.startswith(sys.prefix), cli
usage = subprocess.run([cli, "--help"], check=True, capture_output=True, text=True).stdout
page = re.search(r"(/\S+/rules\.md)", usage).group(1)
assert page.startswith(sys.prefix) and os.path.isfile(page), page
print(subprocess.run([cli, "--version"], check=True, capture_output=True, text=True).stdout)
"""


def project_version():
    text = (SOURCE / "CMakeLists.txt").read_text()
    return re.search(r"project\(\s*Imbrica\s+VERSION\s+([0-9.]+)", text).group(1)


def venv(folder):
    subprocess.run([PYTHON, "-m", "venv", "--system-site-packages", str(folder)], check=True)
    return folder / "bin"


def check_installed(bin_folder, tmp_path):
    done = subprocess.run([str(bin_folder / "python"), "-c", CHECK, str(SOURCE)], cwd=tmp_path,
                          check=True, capture_output=True, text=True, env=clean_env())
    version, cli_version = done.stdout.split("\n", 1)
    assert version == project_version()
    assert cli_version.startswith(f"imbrica-cli {project_version()}")


def clean_env():
    """No PYTHONPATH to the build tree: the import must come from the environment."""
    env = dict(os.environ)
    env.pop("PYTHONPATH", None)
    env.pop("IMBRICA_CLI", None)
    return env


@pytest.mark.skipif(subprocess.run([PYTHON, "-c", "import venv, ensurepip"]).returncode != 0,
                    reason="Debian's python3-venv is needed for a virtual environment")
def test_pip_install_and_wheel(tmp_path):
    bin_folder = venv(tmp_path / "pip-env")
    subprocess.run([str(bin_folder / "pip"), "install", "--no-build-isolation", "--no-index",
                    "--no-deps", str(SOURCE)], check=True, env=clean_env())
    check_installed(bin_folder, tmp_path)

    if subprocess.run([PYTHON, "-c", "import build"]).returncode != 0:
        pytest.skip("Debian's python3-build is needed for python3 -m build")
    dist = tmp_path / "dist"
    subprocess.run([PYTHON, "-m", "build", "--no-isolation", "--wheel", "--outdir", str(dist),
                    str(SOURCE)], check=True, env=clean_env())
    wheels = list(dist.glob("imbrica-*.whl"))
    assert len(wheels) == 1, wheels
    wheel_bin = venv(tmp_path / "wheel-env")
    subprocess.run([str(wheel_bin / "pip"), "install", "--no-index", "--no-deps", str(wheels[0])],
                   check=True, env=clean_env())
    check_installed(wheel_bin, tmp_path)
