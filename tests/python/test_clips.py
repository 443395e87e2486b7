# SPDX-License-Identifier: GPL-3.0-or-later
"""A clip's frames in the module: load(frame=N) and frames() give the bytes of imbrica-cli
render --frame N, info() what imbrica-cli info prints, crop() and double() what --crop and
--double give."""
import os
import struct
import subprocess

import numpy as np
import pytest

import imbrica

CLI = os.environ["IMBRICA_CLI"]
DATA = os.environ["IMBRICA_TEST_DATA"]


def ffmpeg(*args):
    subprocess.run(["ffmpeg", "-nostdin", "-v", "error", "-y", *args], check=True)


def turned(path):
    """Rewrites an MP4's track matrix to ask for a quarter turn (a = 0, b = 1, c = -1, d = 0)."""
    data = bytearray(path.read_bytes())
    at = data.index(b"tkhd")
    matrix = at + 8 + (20 if data[at + 4] == 0 else 32) + 16
    data[matrix:matrix + 36] = struct.pack(">9i", 0, 1 << 16, 0, -(1 << 16), 0, 0, 0, 0, 1 << 30)
    path.write_bytes(bytes(data))


@pytest.fixture(scope="module")
def clips(tmp_path_factory):
    """Clips of FFmpeg's moving test pattern: key frames every 5 with B-frames (AVI, which
    states its count, and an MPEG program stream, which does not), H.264 with B-frames, and
    an MP4 whose track asks for a quarter turn."""
    folder = tmp_path_factory.mktemp("clips")
    pattern = ["-f", "lavfi", "-i", "testsrc=size=32x24:rate=10:duration=1.2"]
    made = {"avi": folder / "clip.avi", "mpg": folder / "clip.mpg", "h264": folder / "clip.mp4",
            "turned": folder / "turned.mp4"}
    ffmpeg(*pattern, "-c:v", "mpeg4", "-g", "5", "-bf", "2", str(made["avi"]))
    # MPEG-1 has no 10 a second: the same 12 frames at 25.
    ffmpeg("-f", "lavfi", "-i", "testsrc=size=32x24:rate=25:duration=0.48", "-c:v", "mpeg1video",
           "-g", "5", "-bf", "2", str(made["mpg"]))
    ffmpeg(*pattern, "-c:v", "libx264", "-pix_fmt", "yuv420p", "-g", "5", "-keyint_min", "5",
           "-sc_threshold", "0", "-bf", "2", str(made["h264"]))
    ffmpeg("-f", "lavfi", "-i", "testsrc=size=32x24:rate=10:duration=0.6", "-c:v", "mpeg4",
           str(made["turned"]))
    turned(made["turned"])
    return {name: str(path) for name, path in made.items()}


def rendered(path, tmp_path, frame, *options):
    out = tmp_path / "frame.ppm"
    subprocess.run([CLI, "render", path, str(out), "--frame", str(frame), *options], check=True,
                   capture_output=True)
    magic, size, _, pixels = out.read_bytes().split(b"\n", 3)
    width, height = map(int, size.split())
    return np.frombuffer(pixels, np.uint8).reshape(height, width, 3)


@pytest.mark.parametrize("kind", ["avi", "mpg", "h264", "turned"])
def test_every_frame_is_the_cli_frame(clips, kind, tmp_path):
    path = clips[kind]
    count = 6 if kind == "turned" else 12
    walked = list(imbrica.frames(path))
    assert [index for index, _ in walked] == list(range(count))
    for index, frame in walked:
        expected = rendered(path, tmp_path, index)
        np.testing.assert_array_equal(frame, expected, err_msg=f"frame {index}")
        np.testing.assert_array_equal(imbrica.load(path, frame=index), expected)
    if kind == "turned":
        assert walked[0][1].shape == (32, 24, 3)
        assert imbrica.load(path, frame=4, stored_orientation=True).shape == (24, 32, 3)


def test_frames_take_a_range_and_stop_at_the_end(clips):
    path = clips["h264"]
    assert [i for i, _ in imbrica.frames(path, start=3, stop=10, step=3)] == [3, 6, 9]
    assert [i for i, _ in imbrica.frames(path, start=9, step=2)] == [9, 11]
    assert list(imbrica.frames(path, start=12)) == []
    still = os.path.join(DATA, "png_5x3.png")
    assert [i for i, _ in imbrica.frames(still)] == [0]


@pytest.mark.parametrize("call, error, words", [
    (lambda c: imbrica.load(c, frame=12), IndexError, "Frame 12 is past the end of the clip: it has 12 frames."),
    (lambda c: imbrica.load(c, frame=-1), ValueError, "frame must be 0 to 2147483647, got -1"),
    (lambda c: imbrica.load(os.path.join(DATA, "png_5x3.png"), frame=1), IndexError,
     "a still picture has only frame 0"),
    (lambda c: imbrica.frames(c, step=0), ValueError, "step must be 1 to 2147483647, got 0"),
    (lambda c: imbrica.frames(c, start=-2), ValueError, "start must be 0 to 2147483647, got -2"),
])
def test_frames_out_of_range_are_refused(clips, call, error, words):
    with pytest.raises(error, match=words):
        call(clips["avi"])


def test_info_is_what_the_cli_prints(clips):
    lines = subprocess.run([CLI, "info", clips["avi"]], check=True, capture_output=True,
                           text=True).stdout.split("\n")
    info = imbrica.info(clips["avi"])
    assert lines[0] == f"{info['width']} {info['height']} frames {info['frames']}"
    assert lines[1] == f"rate {info['frame_rate']:g} duration {info['duration']:.3f}"
    assert info["still"] is False and info["frame_rate"] == 10.0
    # A program stream states no count until it is counted.
    assert imbrica.info(clips["mpg"])["frames"] is None
    assert imbrica.info(clips["mpg"], count_frames=True)["frames"] == 12
    still = imbrica.info(os.path.join(DATA, "png_5x3.png"))
    assert (still["width"], still["height"], still["still"], still["frames"]) == (5, 3, True, 1)
    assert still["frame_rate"] is None and still["duration"] is None


def test_crop_and_double_are_the_cli_steps(clips, tmp_path):
    path = clips["avi"]
    frame = imbrica.load(path, frame=7)
    # Corners in any order, as --crop takes them; the steps in the order given.
    np.testing.assert_array_equal(imbrica.double(imbrica.crop(frame, 20, 15, 3, 2)),
                                  rendered(path, tmp_path, 7, "--crop", "20,15,3,2", "--double"))
    np.testing.assert_array_equal(imbrica.crop(imbrica.double(frame), 0, 0, 64, 1),
                                  rendered(path, tmp_path, 7, "--double", "--crop", "0,0,64,1"))
    for corners in [(0, 0, 33, 24), (5, 5, 5, 9), (-1, 0, 4, 4)]:
        with pytest.raises(ValueError, match="does not lie inside the 32 x 24 frame"):
            imbrica.crop(frame, *corners)
    with pytest.raises(TypeError, match="RGB"):
        imbrica.double(frame[:, :, 0].copy())


def test_frames_judge_each_damaged_frame_on_its_own(damaged_clip):
    walk = imbrica.frames(damaged_clip)
    assert [next(walk)[0], next(walk)[0]] == [0, 1]
    with pytest.raises(imbrica.DamagedPictureError, match="is damaged: parts of it were concealed"):
        next(walk)
    # The refused frame is passed over; the walk goes on.
    assert [index for index, _ in walk] == [3]
    with pytest.warns(RuntimeWarning, match="is damaged"):
        taken = list(imbrica.frames(damaged_clip, accept_damaged=True))
    assert [index for index, _ in taken] == [0, 1, 2, 3]
    np.testing.assert_array_equal(taken[2][1],
                                  imbrica.load(damaged_clip, frame=2, accept_damaged=True))
