#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Writes large seed pictures for the load fuzzer into a folder: binary PPM and PGM, 24-bit
BMP, PNG (smooth and noisy) and an uncompressed AVI, each a few hundred kilobytes and below
the fuzzer's input limit, so that it starts from the decoders' paths for big frames; and, where
heif-enc (Debian's libheif-examples) is installed, HEIC and AVIF files of those pictures."""

import shutil
import struct
import subprocess
import sys
import tempfile
import zlib
from pathlib import Path


def pixels(width, height, noisy):
    """Blue-green-red rows, top first: a gradient, or a gradient with pseudo-random noise."""
    state = 12345
    rows = []
    for y in range(height):
        row = bytearray()
        for x in range(width):
            b, g, r = (x * 255 // width, y * 255 // height, (x ^ y) & 255)
            if noisy:
                state = (state * 1103515245 + 12345) & 0xFFFFFFFF
                r = (state >> 24) & 255
            row += bytes((b, g, r))
        rows.append(bytes(row))
    return rows


def rgb(rows):
    out = []
    for row in rows:
        flipped = bytearray(len(row))
        flipped[0::3], flipped[1::3], flipped[2::3] = row[2::3], row[1::3], row[0::3]
        out.append(bytes(flipped))
    return out


def ppm(rows, width, height):
    return b"P6\n%d %d\n255\n" % (width, height) + b"".join(rgb(rows))


def pgm(rows, width, height):
    return b"P5\n%d %d\n255\n" % (width, height) + b"".join(row[1::3] for row in rows)


def dib_rows(rows):
    """Bottom-up rows padded to four bytes, as BMP and AVI frames store them."""
    pad = (-len(rows[0])) % 4
    return b"".join(row + b"\0" * pad for row in reversed(rows))


def bitmap_info(width, height, image_bytes):
    return struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, image_bytes, 2835, 2835, 0, 0)


def bmp(rows, width, height):
    data = dib_rows(rows)
    header = struct.pack("<2sIHHI", b"BM", 54 + len(data), 0, 0, 54)
    return header + bitmap_info(width, height, len(data)) + data


def png(rows, width, height):
    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(
            ">I", zlib.crc32(kind + body) & 0xFFFFFFFF)
    raw = b"".join(b"\0" + row for row in rgb(rows))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw, 6)) + chunk(b"IEND", b""))


def avi(rows, width, height, frames=2):
    """RIFF AVI with one uncompressed 24-bit video stream."""
    def chunk(kind, body):
        return kind + struct.pack("<I", len(body)) + body + (b"\0" if len(body) % 2 else b"")

    def riff_list(kind, body):
        return chunk(b"LIST", kind + body)
    frame = dib_rows(rows)
    avih = struct.pack("<IIIIIIIIII4I", 40000, len(frame) * 25, 0, 0x10, frames, 0, 1,
                       len(frame), width, height, 0, 0, 0, 0)
    strh = struct.pack("<4s4sIHHIIIIIIIIhhhh", b"vids", b"DIB ", 0, 0, 0, 0, 1, 25, 0, frames,
                       len(frame), 0xFFFFFFFF, 0, 0, 0, width, height)
    strl = riff_list(b"strl", chunk(b"strh", strh) + chunk(b"strf", bitmap_info(width, height, len(frame))))
    hdrl = riff_list(b"hdrl", chunk(b"avih", avih) + strl)
    movi = riff_list(b"movi", b"".join(chunk(b"00db", frame) for _ in range(frames)))
    index = b"".join(struct.pack("<4sIII", b"00db", 0x10, 4 + i * (8 + len(frame)), len(frame))
                     for i in range(frames))
    return chunk(b"RIFF", b"AVI " + hdrl + movi + chunk(b"idx1", index))


def png16(rows, width, height):
    """The picture as a 16-bit PNG (each sample v as v x 257), which heif-enc makes deep."""
    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(
            ">I", zlib.crc32(kind + body) & 0xFFFFFFFF)
    raw = b"".join(b"\0" + bytes(b for v in row for b in (v, v)) for row in rgb(rows))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 16, 2, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw, 6)) + chunk(b"IEND", b""))


# HEIF seeds: (name, the PNG heif-enc reads, its options). 4:2:0 of an odd size, lossless RGB
# in 4:4:4, BT.709 in limited range, 10-bit HEVC, AV1 8- and 12-bit.
HEIF_SEEDS = [
    ("gradient_321x241.heic", "gradient_321x241.png", ["-q", "50"]),
    ("noise_64x48_lossless.heic", "noise_64x48.png",
     ["-L", "-p", "chroma=444", "--matrix_coefficients=0"]),
    ("gradient_200x150_709_limited.heic", "gradient_200x150.png",
     ["-q", "40", "--matrix_coefficients=1", "--colour_primaries=1", "--full_range_flag=0"]),
    ("gradient_160x120_10bit.heic", "gradient_160x120_16bit.png", ["-b", "10", "-q", "50"]),
    ("gradient_321x241.avif", "gradient_321x241.png", ["-q", "50", "-p", "speed=9"]),
    ("gradient_160x120_12bit.avif", "gradient_160x120_16bit.png",
     ["-b", "12", "-q", "50", "-p", "speed=9"]),
]


def heif_seeds(folder):
    """HEIC and AVIF seeds made by heif-enc; none (said on stderr) where it is missing."""
    encoder = shutil.which("heif-enc")
    if not encoder:
        print("make_seeds.py: no heif-enc, so no HEIF seeds", file=sys.stderr)
        return
    with tempfile.TemporaryDirectory() as scratch:
        sources = {
            "gradient_321x241.png": png(pixels(321, 241, False), 321, 241),
            "noise_64x48.png": png(pixels(64, 48, True), 64, 48),
            "gradient_200x150.png": png(pixels(200, 150, False), 200, 150),
            "gradient_160x120_16bit.png": png16(pixels(160, 120, False), 160, 120),
        }
        for name, data in sources.items():
            (Path(scratch) / name).write_bytes(data)
        for name, source, options in HEIF_SEEDS:
            target = folder / name
            made = subprocess.run([encoder, *options, "-o", str(target), str(Path(scratch) / source)],
                                  capture_output=True, text=True)
            if made.returncode != 0 or not target.exists():
                print("make_seeds.py: heif-enc made no %s: %s" % (name, made.stderr.strip()),
                      file=sys.stderr)
            else:
                assert target.stat().st_size < 1 << 20, name


def main():
    folder = Path(sys.argv[1])
    folder.mkdir(parents=True, exist_ok=True)
    seeds = {
        "gradient_500x400.ppm": ppm(pixels(500, 400, False), 500, 400),
        "gradient_900x700.pgm": pgm(pixels(900, 700, False), 900, 700),
        "gradient_401x301.bmp": bmp(pixels(401, 301, False), 401, 301),
        "gradient_640x480.png": png(pixels(640, 480, False), 640, 480),
        "noise_300x300.png": png(pixels(300, 300, True), 300, 300),
        "gradient_320x240.avi": avi(pixels(320, 240, False), 320, 240),
    }
    for name, data in seeds.items():
        assert len(data) < 1 << 20, name
        (folder / name).write_bytes(data)
    heif_seeds(folder)


if __name__ == "__main__":
    main()
