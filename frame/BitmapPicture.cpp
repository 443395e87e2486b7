// SPDX-License-Identifier: GPL-3.0-or-later
#include "frame/BitmapPicture.h"

#include <cstring>

namespace imbrica {

namespace {

// Writes the header of a 24-bit bitmap, checks that a bitmap's byte count matches its dimensions,
// and copies its rows out as a top-down frame. Header fields are split into bytes by shifts, so
// they come out little-endian on any host. WriteFrame finds the rows through the header's first
// word and checks no sizes itself, so both buffers must hold every row.
uint32_t ReadLittleEndian32(const uint8_t* p) {
    return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

void PutLittle32(uint8_t* p, uint32_t value) {
    p[0] = uint8_t(value);
    p[1] = uint8_t(value >> 8);
    p[2] = uint8_t(value >> 16);
    p[3] = uint8_t(value >> 24);
}

void PutLittle16(uint8_t* p, uint16_t value) {
    p[0] = uint8_t(value);
    p[1] = uint8_t(value >> 8);
}

}  // namespace

void CBitmapPicture::WriteHeader(uint8_t* bitmap, int32_t width, int32_t height) {
    // BITMAPINFOHEADER: size, width, height (positive: bottom row first), one plane,
    // 24 bits a pixel, no compression; the rest is zero.
    std::memset(bitmap, 0, kHeaderBytes);
    PutLittle32(bitmap, kHeaderBytes);
    PutLittle32(bitmap + 4, uint32_t(width));
    PutLittle32(bitmap + 8, uint32_t(height));
    PutLittle16(bitmap + 12, 1);
    PutLittle16(bitmap + 14, 24);
}

bool CBitmapPicture::HasUnpaddedRows(const uint8_t* bitmap, int64_t byteCount, int32_t width,
                                     int32_t height) {
    if (byteCount < 4 || width < 0 || height < 0) {
        return false;
    }
    // 64-bit arithmetic keeps the product exact for any non-negative int32 sizes. A 2 x 3 picture
    // behind a 40-byte header must have 58 bytes.
    const uint64_t headerSize = ReadLittleEndian32(bitmap);
    // This test comes first so that the unsigned subtraction cannot wrap.
    return headerSize <= uint64_t(byteCount) &&
           uint64_t(byteCount) - headerSize == uint64_t(width) * uint64_t(height) * 3;
}

bool CBitmapPicture::WriteFrame(uint8_t* rows) const {
    const size_t rowBytes = size_t(m_nWidth) * 3;
    const uint8_t* bottomUp = m_pBitmap.get() + ReadLittleEndian32(m_pBitmap.get());
    // The bitmap's last row is the frame's row 0.
    for (int32_t i = 0; i < m_nHeight; ++i) {
        // With three rows, i = 0 fills frame row 2.
        std::memcpy(rows + size_t(m_nHeight - 1 - i) * rowBytes, bottomUp + size_t(i) * rowBytes,
                    rowBytes);
    }
    return true;
}

}  // namespace imbrica
