// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <memory>

#include "frame/DecodedPicture.h"
#include "frame/HeifInput.h"
#include "frame/MediaDetector.h"

namespace imbrica {

// The primary picture of a HEIF file as libheif decodes it, kept as what the frame is built
// from: its colour (the nclx matrix, range and primaries) converted by libheif as heif-convert
// converts it (an ICC profile, as with every other format, is not applied), its transforms
// (rotation, mirror, clean aperture) applied, its alpha dropped, and its EXIF orientation never
// applied on top: the file's transform boxes say how it is shown.
// An 8-bit picture is kept as libheif's red, green and blue planes, each frame one
// interleaving of them; a deeper one is reduced to 8 bits once, exactly as the 16-bit PNG
// heif-convert writes of it would be (samples shifted up to 16 bits, then the PNG's
// conversion), and kept as frame rows.
class CHeifPicture : public IDecodedPicture {
public:
    // Decodes the open input's primary picture into picture. Failed when libheif cannot
    // decode it (input.ErrorText() says why), NoMemory when the picture cannot be held.
    static PictureStatus Decode(CHeifInput& input, std::unique_ptr<IDecodedPicture>& picture);

    int32_t Width() const override { return m_nWidth; }
    int32_t Height() const override { return m_nHeight; }
    bool WriteFrame(uint8_t* rows) const override;

private:
    CHeifPicture(HeifImagePointer planes, int32_t width, int32_t height);
    CHeifPicture(std::unique_ptr<uint8_t[]> bgrRows, int32_t width, int32_t height);

    HeifImagePointer m_pPlanes;
    std::unique_ptr<uint8_t[]> m_pBgrRows;
    int32_t m_nWidth;
    int32_t m_nHeight;
};

}  // namespace imbrica
