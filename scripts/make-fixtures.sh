#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Regenerates the media fixtures of tests/data from generated content (solid colours, known
# pixel patterns, FFmpeg's test sources) with Debian's ffmpeg, ImageMagick and python3.
# Not run by CI: the fixtures are committed. Run from anywhere: ./scripts/make-fixtures.sh
set -euo pipefail

out="$(cd "$(dirname "$0")/.." && pwd)/tests/data"
mkdir -p "$out"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cd "$work"

ff() { ffmpeg -nostdin -hide_banner -loglevel error -y "$@"; }

# The 5 x 3 pattern every lossless fixture shows, top row first:
#   row 0: white, red, red, red, red
#   row 1: green x 5
#   row 2: blue, blue, blue, blue, black
W='\xff\xff\xff' R='\xff\x00\x00' G='\x00\xff\x00' B='\x00\x00\xff' K='\x00\x00\x00'
printf "P6\n5 3\n255\n$W$R$R$R$R$G$G$G$G$G$B$B$B$B$K" > pattern.ppm

cp pattern.ppm "$out/ppm_5x3.ppm"
convert pattern.ppm -strip PNG24:"$out/png_5x3.png"
convert pattern.ppm -strip -type TrueColor BMP3:"$out/bmp_24bit_5x3.bmp"
ff -i pattern.ppm -pix_fmt bgra "$out/bmp_32bit_5x3.bmp"
convert pattern.ppm -strip -type Palette BMP3:"$out/bmp_8bit_palette_5x3.bmp"
cp "$out/png_5x3.png" "$out/name with spaces 5x3.png"
cp "$out/png_5x3.png" "$out/ünïcödé 名前 5x3.png"

# Top-down BMP: the 24-bit one with its rows reversed and a negative height.
python3 - "$out/bmp_24bit_5x3.bmp" "$out/bmp_top_down_5x3.bmp" <<'EOF'
import struct, sys
data = bytearray(open(sys.argv[1], 'rb').read())
offset, = struct.unpack_from('<I', data, 10)
width, height = struct.unpack_from('<ii', data, 18)
stride = (width * 3 + 3) // 4 * 4
rows = [data[offset + i * stride: offset + (i + 1) * stride] for i in range(height)]
struct.pack_into('<i', data, 22, -height)
data[offset:offset + stride * height] = b''.join(reversed(rows))
open(sys.argv[2], 'wb').write(data)
EOF

# One pixel; and the large odd size, grey with a red top row, small on disk.
printf 'P6\n1 1\n255\n\x12\x34\x56' > one.ppm
convert one.ppm -strip PNG24:"$out/one_pixel_1x1.png"
convert -size 4001x1 xc:red -size 4001x2998 xc:'rgb(128,128,128)' -append \
    -strip -define png:compression-level=9 PNG24:"$out/red_top_row_4001x2999.png"

# Lossy stills, 32 x 32: the top half red, the bottom half blue (greyscale: light over dark).
convert -size 32x16 xc:red -size 32x16 xc:blue -append halves.ppm
convert halves.ppm -strip -quality 95 -interlace none "$out/jpeg_baseline_red_over_blue_32x32.jpg"
convert halves.ppm -strip -quality 95 -interlace JPEG "$out/jpeg_progressive_red_over_blue_32x32.jpg"
convert -size 32x16 xc:'gray(200)' -size 32x16 xc:'gray(50)' -append -colorspace Gray \
    -strip -quality 95 "$out/jpeg_greyscale_light_over_dark_32x32.jpg"
convert halves.ppm -strip -colorspace CMYK -quality 95 "$out/jpeg_cmyk_red_over_blue_32x32.jpg"

# Clips of 32 x 24 whose first frames are red and whose later frames are blue, so that only
# the first picture shows red.
clip=(-filter_complex "color=c=red:s=32x24:r=25:d=0.12[a];color=c=blue:s=32x24:r=25:d=0.4[b];[a][b]concat=n=2:v=1:a=0")
ff "${clip[@]}" -c:v mjpeg -q:v 2 "$out/avi_first_frame_red_32x24.avi"
ff "${clip[@]}" -c:v mpeg4 -q:v 2 -bf 2 -f mov "$out/quicktime_first_frame_red_32x24.mov"
cp "$out/quicktime_first_frame_red_32x24.mov" "$out/quicktime_first_frame_red_32x24.qt"
ff "${clip[@]}" -c:v mpeg1video -q:v 2 -bf 2 -f mpeg "$out/program_stream_first_frame_red_32x24.mpg"
cp "$out/program_stream_first_frame_red_32x24.mpg" "$out/program_stream_first_frame_red_32x24.mpeg"
ff "${clip[@]}" -c:v mpeg1video -q:v 2 -bf 2 -f mpeg1video "$out/elementary_first_frame_red_32x24.m1v"
ff -f lavfi -i color=c=red:s=32x24:r=25 -frames:v 1 -c:v mpeg1video -q:v 2 -f mpeg1video \
    "$out/elementary_single_frame_red_32x24.mpg"
ff "${clip[@]}" -c:v mpeg4 -q:v 2 -output_ts_offset 10 -f mov "$out/start_time_10s_first_frame_red_32x24.mov"

# Audio first, video second; audio only.
ff -f lavfi -i color=c=red:s=32x24:r=25:d=0.2 -f lavfi -i sine=r=8000:d=0.2 \
    -map 1:a -map 0:v -c:a pcm_s16le -c:v mjpeg -fflags +bitexact "$out/audio_first_stream.mkv"
ff -f lavfi -i sine=r=8000:d=0.1 -ac 1 "$out/audio_only.wav"

# Broken files.
: > "$out/empty.jpg"
convert -size 8x8 xc:red -strip -compress none whole.tif
head -c 40 whole.tif > "$out/truncated_inside_header.tif"
python3 - "$out" <<'EOF'
import random, struct, sys, zlib
out = sys.argv[1]
def read(name): return open(f'{out}/{name}', 'rb').read()
def write(name, data): open(f'{out}/{name}', 'wb').write(data)

# A JPEG cut before its scan data: headers only.
jpeg = read('jpeg_baseline_red_over_blue_32x32.jpg')
write('truncated_before_scan.jpg', jpeg[:jpeg.index(b'\xff\xda')])
# A PNG cut inside its image data.
png = read('red_top_row_4001x2999.png')
write('truncated_inside_image_data.png', png[:png.index(b'IDAT') + 40])
# An AVI cut inside its header list.
write('truncated_inside_header.avi', read('avi_first_frame_red_32x24.avi')[:120])
# Bytes that are no media file at all.
random.seed(20240611)
write('garbage_bytes.avi', bytes(random.getrandbits(8) for _ in range(4096)))

# Headers that declare 60000 x 60000 pixels, followed by a few bytes of data.
bmp = b'BM' + struct.pack('<IHHI', 54 + 64, 0, 0, 54) + struct.pack(
    '<IiiHHIIiiII', 40, 60000, 60000, 1, 24, 0, 0, 2835, 2835, 0, 0) + bytes(64)
write('oversize_declared_60000x60000.bmp', bmp)
def chunk(kind, data):
    return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data))
png = (b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', 60000, 60000, 8, 2, 0, 0, 0))
       + chunk(b'IDAT', zlib.compress(bytes(3 * 60000 + 1) * 4)) + chunk(b'IEND', b''))
write('oversize_declared_60000x60000.png', png)
# The baseline JPEG with its frame header's height and width set to 60000.
sof = jpeg.index(b'\xff\xc0')
write('oversize_declared_60000x60000.jpg',
      jpeg[:sof + 5] + struct.pack('>HH', 60000, 60000) + jpeg[sof + 9:])
EOF

ls -l "$out"
