// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <memory>

#include "frame/DecodedPicture.h"

namespace imbrica {

// A decoded picture kept as a 24-bit bitmap: a header whose first 32-bit little-endian word is
// its size, then the rows bottom row first, width x 3 bytes each without padding.
class CBitmapPicture : public IDecodedPicture {
public:
    CBitmapPicture(std::unique_ptr<uint8_t[]> bitmap, int32_t width, int32_t height)
        : m_pBitmap(std::move(bitmap)), m_nWidth(width), m_nHeight(height) {}

    int32_t Width() const override { return m_nWidth; }
    int32_t Height() const override { return m_nHeight; }
    bool WriteFrame(uint8_t* rows) const override;

    // Bytes of the header a detector writes: a BITMAPINFOHEADER.
    static constexpr int32_t kHeaderBytes = 40;
    // Writes that header for 24-bit rows of width x height, bottom row first, uncompressed.
    static void WriteHeader(uint8_t* bitmap, int32_t width, int32_t height);

    // The header size of a bitmap of byteCount bytes whose rows are width x height; false when
    // the bytes after the header are not exactly those rows.
    static bool HasUnpaddedRows(const uint8_t* bitmap, int64_t byteCount, int32_t width,
                                int32_t height);

private:
    std::unique_ptr<uint8_t[]> m_pBitmap;
    int32_t m_nWidth;
    int32_t m_nHeight;
};

}  // namespace imbrica
