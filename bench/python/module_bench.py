# SPDX-License-Identifier: GPL-3.0-or-later
"""The imbrica module's calls timed at photo sizes, to set beside the C++ benchmarks of the same
computations (VexelBench, ColourBench, TableBench): a call should cost the computation plus at
most one copy of its output. Run: PYTHONPATH=build/python /usr/bin/python3 bench/python/module_bench.py
"""
import statistics
import time

import numpy as np

import imbrica


def median_ms(call, repeats=41):
    """The median of repeated calls: steadier than the best on a shared, loaded machine."""
    times = []
    for _ in range(repeats):
        start = time.perf_counter()
        call()
        times.append(time.perf_counter() - start)
    return statistics.median(times) * 1e3


def main():
    rng = np.random.default_rng(1)
    for width, height in [(1920, 1080), (4000, 3000)]:
        # A smooth picture with noise: every value occurs, blocks are not uniform.
        y, x = np.mgrid[0:height, 0:width]
        frame = np.stack([(x * 255 // width), (y * 255 // height), ((x + y) % 256)], axis=-1)
        frame = (frame + rng.integers(0, 16, frame.shape)).clip(0, 255).astype(np.uint8)
        attrs = imbrica.attributes(frame)
        plane = attrs[2]
        copy_ms = median_ms(lambda: plane.copy())
        # The grid of the C++ benchmarks (VexelBench): 8 x 8 blocks laid from half a block.
        grid = dict(block=(8, 8), shift=(4, 4))
        cases = [
            ("mosaic average 8x8 (plane)", lambda: imbrica.mosaic(plane, **grid)),
            ("mosaic median 8x8 (RGB)", lambda: imbrica.mosaic(frame, aggregate="median", **grid)),
            ("approximation upper 8x8", lambda: imbrica.approximation(plane, **grid)),
            ("attributes", lambda: imbrica.attributes(frame)),
            ("mosaic average 4x4 (plane)", lambda: imbrica.mosaic(plane, block=(4, 4))),
            ("mosaic median 4x4 (RGB)", lambda: imbrica.mosaic(frame, (4, 4), aggregate="median")),
            ("approximation upper 4x4", lambda: imbrica.approximation(plane, block=(4, 4))),
            ("approximation all shifts 4x4",
             lambda: imbrica.approximation(plane, block=(4, 4), all_shifts=True)),
            ("new vexel 3 rows", lambda: imbrica.new_vexel(attrs, {1: (60, 40), 3: (127, 32),
                                                                   9: (200, 10)})),
            ("table 3 rows", lambda: imbrica.table(attrs, {1: (60, 40), 3: (127, 32),
                                                           9: (200, 10)})),
        ]
        print(f"{width}x{height}: one plane copy {copy_ms:.2f} ms")
        for name, call in cases:
            print(f"  {name:32s} {median_ms(call):8.2f} ms")


if __name__ == "__main__":
    main()
