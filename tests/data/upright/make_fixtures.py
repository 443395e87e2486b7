#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Makes the small fixtures of the upright-loading tests and their expected frames.

Each fixture comes with NAME.expected.ppm, the picture as an image viewer shows it, made by a
tool independent of the loader: Pillow's ImageOps.exif_transpose for the EXIF orientations and
the still formats, the ffmpeg command-line tool (which rotates by default) for the rotated
clips. A mirrored clip, which that tool does not mirror, is the stored picture mirrored with
numpy. Run from this folder: /usr/bin/python3 make_fixtures.py (needs python3-pil and ffmpeg).
"""
import os
import struct
import subprocess

import numpy as np
from PIL import Image, ImageOps

# 32 x 24 of 8 x 8 blocks, each a different colour, so that every turn and mirror differs; the
# block edges fall on JPEG block edges, so 4:4:4 JPEGs decode without ringing.
COLOURS = [(255, 0, 0), (0, 255, 0), (0, 0, 255), (255, 255, 0),
           (255, 0, 255), (0, 255, 255), (128, 0, 0), (0, 128, 0),
           (0, 0, 128), (255, 255, 255), (0, 0, 0), (128, 128, 128)]


def stored_picture():
    rgb = np.zeros((24, 32, 3), np.uint8)
    for i, colour in enumerate(COLOURS):
        y, x = divmod(i, 4)
        rgb[8 * y:8 * y + 8, 8 * x:8 * x + 8] = colour
    return rgb


def save_expected(name, rgb):
    Image.fromarray(np.asarray(rgb, np.uint8), "RGB").save(name + ".expected.ppm")


def ffmpeg(*args):
    subprocess.run(["ffmpeg", "-v", "error", "-y", *args], check=True)


def ffmpeg_first_frame(name):
    ffmpeg("-i", name, "-frames:v", "1", "-f", "image2", "-c:v", "ppm", name + ".expected.ppm")


def exif_orientations(picture):
    for orientation in range(1, 9):
        name = f"exif_orientation_{orientation}_32x24.jpg"
        exif = picture.getexif()
        exif[0x0112] = orientation
        picture.save(name, quality=95, subsampling=0, exif=exif.tobytes())
        save_expected(name, ImageOps.exif_transpose(Image.open(name)).convert("RGB"))


def set_track_matrix(name, a, b, c, d):
    """Writes the display matrix of the first track header (tkhd) of an MP4 file."""
    data = bytearray(open(name, "rb").read())
    at = data.find(b"tkhd")
    version = data[at + 4]
    matrix = at + 8 + (20 if version == 0 else 32) + 16
    one = 1 << 30
    values = [a << 16, b << 16, 0, c << 16, d << 16, 0, 0, 0, one]
    data[matrix:matrix + 36] = struct.pack(">9i", *values)
    open(name, "wb").write(bytes(data))


def rotated_clips():
    # The matrices a player reads as a turn of the stored picture by 90, 180 and 270 degrees
    # and as a left-right mirror.
    for what, (a, b, c, d) in {"rotate_90": (0, 1, -1, 0), "rotate_180": (-1, 0, 0, -1),
                               "rotate_270": (0, -1, 1, 0), "mirror": (-1, 0, 0, 1)}.items():
        name = f"display_matrix_{what}_32x24.mp4"
        ffmpeg("-i", "stored.png", "-c:v", "libx264rgb", "-qp", "0", "-frames:v", "1",
               "-pix_fmt", "bgr24", name)
        set_track_matrix(name, a, b, c, d)
        if what == "mirror":
            save_expected(name, stored_picture()[:, ::-1])
        else:
            ffmpeg_first_frame(name)


def still_formats(picture):
    rgba = picture.convert("RGBA")
    alpha = np.asarray(rgba).copy()
    alpha[..., 3] = np.arange(32, dtype=np.uint8)[None, :] * 8
    stills = {
        "png_palette_32x24.png": picture.convert("P"),
        "png_alpha_32x24.png": Image.fromarray(alpha, "RGBA"),
        "tiff_8bit_32x24.tif": picture,
        "webp_lossless_32x24.webp": picture,
        "gif_32x24.gif": picture.convert("P"),
    }
    for name, image in stills.items():
        if name.endswith(".webp"):
            image.save(name, lossless=True)
        else:
            image.save(name)
    # 16 bits a sample, v x 257, so any sound reduction to 8 bits gives v back; the encoders
    # take the samples as they are, without a conversion.
    deep = stored_picture().astype(np.uint16) * 257
    for name, layout in [("png_16bit_32x24.png", ">u2"), ("tiff_16bit_32x24.tif", "<u2")]:
        deep.astype(layout).tofile("deep.raw")
        ffmpeg("-f", "rawvideo", "-pix_fmt", "rgb48be" if layout[0] == ">" else "rgb48le",
               "-s", "32x24", "-i", "deep.raw", name)
        os.remove("deep.raw")
    for name in [*stills, "png_16bit_32x24.png", "tiff_16bit_32x24.tif"]:
        save_expected(name, Image.open(name).convert("RGB"))


def clip_formats():
    ffmpeg("-i", "stored.png", "-c:v", "ffv1", "-pix_fmt", "bgr0", "-frames:v", "1",
           "matroska_ffv1_32x24.mkv")
    ffmpeg("-i", "stored.png", "-c:v", "libvpx-vp9", "-lossless", "1", "-pix_fmt", "gbrp",
           "-frames:v", "1", "webm_vp9_32x24.webm")
    for name in ["matroska_ffv1_32x24.mkv", "webm_vp9_32x24.webm"]:
        ffmpeg_first_frame(name)


def undecodable():
    # Two frames: the WebP decoder of FFmpeg 5.1 takes no animation.
    frames = [Image.fromarray(stored_picture()), Image.fromarray(stored_picture()[::-1].copy())]
    frames[0].save("webp_animated_32x24.webp", save_all=True, append_images=frames[1:],
                   lossless=True, duration=100, loop=0)


def main():
    picture = Image.fromarray(stored_picture(), "RGB")
    picture.save("stored.png")
    exif_orientations(picture)
    rotated_clips()
    still_formats(picture)
    clip_formats()
    undecodable()
    os.remove("stored.png")


if __name__ == "__main__":
    main()
