# SPDX-License-Identifier: GPL-3.0-or-later
"""Fixtures the module's tests share."""
import subprocess

import pytest


@pytest.fixture
def damaged_clip(tmp_path):
    """An all-intra MPEG-1 clip of 4 frames made by FFmpeg's tool, frame 2 without its second
    slice."""
    whole = str(tmp_path / "whole.m1v")
    subprocess.run(["ffmpeg", "-nostdin", "-v", "error", "-y", "-f", "lavfi", "-i",
                    "testsrc=size=64x48:rate=25:duration=0.16", "-c:v", "mpeg1video", "-g", "1",
                    "-bf", "0", whole], check=True)
    data = open(whole, "rb").read()
    picture = -1
    for _ in range(3):
        picture = data.index(b"\0\0\1\0", picture + 1)
    second, third = data.index(b"\0\0\1\2", picture), data.index(b"\0\0\1\3", picture)
    clip = str(tmp_path / "frame_2_missing_a_slice.m1v")
    open(clip, "wb").write(data[:second] + data[third:])
    return clip
