# SPDX-License-Identifier: GPL-3.0-or-later
"""A clip's frames walked by the module beside the command-line batch's walk of the same
frames: imbrica.frames alone, imbrica.frames with each frame's HSI intensity measured, and
`imbrica-cli batch --do stats --source 3 --frames 0:N`, which decodes the clip once and
measures every frame in processes of its own. The clip (720p H.264, 30 frames a second, a key
frame every 50) is made once by FFmpeg's own tool in the temporary folder.
Run: PYTHONPATH=build/python /usr/bin/python3 bench/python/frames_bench.py [--frames 500]
"""
import argparse
import os
import shutil
import subprocess
import tempfile
import time

import imbrica


def clip(frames):
    path = os.path.join(tempfile.gettempdir(), f"imbrica-bench-720p-{frames}.mp4")
    if not os.path.exists(path):
        subprocess.run(["ffmpeg", "-nostdin", "-v", "error", "-y", "-f", "lavfi", "-i",
                        f"testsrc2=size=1280x720:rate=30:duration={frames / 30}", "-c:v",
                        "libx264", "-pix_fmt", "yuv420p", "-preset", "veryfast", "-g", "50",
                        "-bf", "2", path], check=True)
    return path


def timed(run):
    start = time.perf_counter()
    count = run()
    return time.perf_counter() - start, count


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--frames", type=int, default=500)
    parser.add_argument("--cli", default=os.environ.get("IMBRICA_CLI", "build/bin/imbrica-cli"))
    args = parser.parse_args()
    path = clip(args.frames)

    def walk():
        return sum(1 for _ in imbrica.frames(path, stop=args.frames))

    def walk_and_measure():
        count = 0
        for _, frame in imbrica.frames(path, stop=args.frames):
            imbrica.measures(imbrica.attributes(frame)[2])
            count += 1
        return count

    def batch():
        out = tempfile.mkdtemp(prefix="imbrica-frames-bench-")
        try:
            subprocess.run([args.cli, "batch", "--do", "stats", "--source", "3", "--frames",
                            f"0:{args.frames}", "--out-dir", out, path], check=True,
                           capture_output=True)
            with open(os.path.join(out, "stats.csv")) as stats:
                return sum(1 for _ in stats) - 1
        finally:
            shutil.rmtree(out)

    print(f"load average {os.getloadavg()[0]:.1f}, {os.cpu_count()} cores")
    for name, run in [("imbrica.frames", walk), ("imbrica.frames + measures", walk_and_measure),
                      ("imbrica-cli batch --do stats", batch)]:
        seconds, count = timed(run)
        print(f"{name:32s} {count:5d} frames  {seconds:7.2f} s  {count / seconds:7.1f} frames/s")


if __name__ == "__main__":
    main()
