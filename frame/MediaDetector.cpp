// SPDX-License-Identifier: GPL-3.0-or-later
#include "frame/MediaDetector.h"

#include "frame/Allocate.h"
#include "frame/BitmapPicture.h"

namespace imbrica {

// Fetches a picture as a bitmap, checks its row layout and wraps it as a decoded picture that owns
// the block. The caller's pointer is set only on success.
PictureStatus IMediaDetector::GetPicture(double streamTime, int32_t width, int32_t height,
                                         int64_t byteCount,
                                         std::unique_ptr<IDecodedPicture>& picture) {
    if (byteCount < 4 || uint64_t(byteCount) > uint64_t(PTRDIFF_MAX)) {
        return PictureStatus::Failed;
    }
    std::unique_ptr<uint8_t[]> bitmap = AllocateBytes(size_t(byteCount));
    if (!bitmap) {
        return PictureStatus::NoMemory;
    }
    if (!GetBitmapBits(streamTime, bitmap.get(), byteCount, width, height)) {
        return PictureStatus::Failed;
    }
    // Checked after retrieval because it reads the bitmap itself; rows of another layout would be
    // misread as packed 3-byte pixels.
    if (!CBitmapPicture::HasUnpaddedRows(bitmap.get(), byteCount, width, height)) {
        return PictureStatus::UnexpectedDepth;
    }
    picture = std::make_unique<CBitmapPicture>(std::move(bitmap), width, height);
    return PictureStatus::Ok;
}

}  // namespace imbrica
