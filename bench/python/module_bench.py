# SPDX-License-Identifier: GPL-3.0-or-later
"""The imbrica module's calls timed at photo sizes and at 64 x 64, each beside the OpenCV calls
that do the same work on the same array in the same process (when cv2 is installed: Debian's
python3-opencv): the peer's time over Imbrica's is the figure to watch, above 1 where Imbrica is
faster. The two are timed in turn, call by call, so that a load on the machine weighs on both.
Run: PYTHONPATH=build/python /usr/bin/python3 bench/python/module_bench.py [--threads N]
"""
import argparse
import os
import statistics
import time

import numpy as np

import imbrica

try:
    import cv2
except ImportError:  # the rows without a peer are still timed
    cv2 = None


def median_ms(calls, repeats):
    """The median time of each call, the calls taken in turn `repeats` times."""
    times = [[] for _ in calls]
    for _ in range(repeats):
        for call, spent in zip(calls, times):
            start = time.perf_counter()
            call()
            spent.append(time.perf_counter() - start)
    return [statistics.median(t) * 1e3 for t in times]


def test_frame(width, height, rng):
    """A smooth picture with noise: every value occurs, blocks are not uniform."""
    y, x = np.mgrid[0:height, 0:width]
    frame = np.stack([(x * 255 // width), (y * 255 // height), ((x + y) % 256)], axis=-1)
    return (frame + rng.integers(0, 16, frame.shape)).clip(0, 255).astype(np.uint8)


def peer_mosaic(image, block):
    """An average mosaic: one pixel a block by area, enlarged again by replication."""
    height, width = image.shape[:2]
    small = cv2.resize(image, (width // block, height // block), interpolation=cv2.INTER_AREA)
    return cv2.resize(small, (width, height), interpolation=cv2.INTER_NEAREST)


def peer_upper(plane, block):
    """The upper approximation's morphological form: a pixel is black near any dark pixel."""
    _, white = cv2.threshold(plane, 127, 255, cv2.THRESH_BINARY)
    return cv2.erode(white, np.ones((block, block), np.uint8))


def cases(frame, attrs, out):
    plane = attrs[2]
    rows = {1: (60, 40), 3: (127, 32), 9: (200, 10)}
    grid = dict(block=(8, 8))
    # (name, Imbrica's call, the peer's call or None)
    return [
        ("attributes", lambda: imbrica.attributes(frame),
         lambda: (cv2.cvtColor(frame, cv2.COLOR_RGB2HSV_FULL),
                  cv2.cvtColor(frame, cv2.COLOR_RGB2HLS_FULL))),
        ("attributes out=", lambda: imbrica.attributes(frame, out=out), None),
        ("mosaic average 8x8 (plane)", lambda: imbrica.mosaic(plane, **grid),
         lambda: peer_mosaic(plane, 8)),
        ("mosaic average 8x8 (RGB)", lambda: imbrica.mosaic(frame, **grid),
         lambda: peer_mosaic(frame, 8)),
        ("approximation upper 8x8", lambda: imbrica.approximation(plane, **grid),
         lambda: peer_upper(plane, 8)),
        ("mosaic median 8x8 (RGB)", lambda: imbrica.mosaic(frame, aggregate="median", **grid),
         None),
        ("approximation all shifts 4x4",
         lambda: imbrica.approximation(plane, block=(4, 4), all_shifts=True), None),
        ("new vexel 3 rows", lambda: imbrica.new_vexel(attrs, rows), None),
        ("table 3 rows", lambda: imbrica.table(attrs, rows), None),
    ]


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--threads", type=int, default=0,
                        help="OpenCV's thread count (default: its own choice)")
    args = parser.parse_args()
    if cv2 is not None and args.threads:
        cv2.setNumThreads(args.threads)
    print(f"load {os.getloadavg()[0]:.1f}; OpenCV "
          f"{cv2.__version__ + ', %d threads' % cv2.getNumThreads() if cv2 else 'not installed'}")
    rng = np.random.default_rng(1)
    for width, height in [(64, 64), (1920, 1080), (4000, 3000)]:
        frame = test_frame(width, height, rng)
        attrs = imbrica.attributes(frame)
        out = np.empty_like(attrs)
        repeats = 2001 if width * height < 100_000 else 31
        print(f"{width}x{height}: {'Imbrica ms':>12s} {'OpenCV ms':>10s} {'OpenCV/Imbrica':>15s}")
        for name, ours, peer in cases(frame, attrs, out):
            if peer is None or cv2 is None:
                (mine,) = median_ms([ours], repeats)
                print(f"  {name:30s} {mine:10.3f}")
                continue
            mine, theirs = median_ms([ours, peer], repeats)
            print(f"  {name:30s} {mine:10.3f} {theirs:10.3f} {theirs / mine:15.2f}")


if __name__ == "__main__":
    main()
