// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>

#include "frame/FfmpegInput.h"
#include "frame/FfmpegPicture.h"
#include "frame/Orientation.h"

struct AVPacket;

namespace imbrica {

// The pictures of a file's first stream, one after the other in presentation order (the order
// a decoder gives them, as FFmpeg's own tool numbers them for its select filter): decoding
// runs sequentially from the start of the file, so the N-th picture is always the N-th one
// shown, never the one a seek happens to land near.
class CVideoFrames {
public:
    CVideoFrames() = default;
    ~CVideoFrames();
    CVideoFrames(const CVideoFrames&) = delete;
    CVideoFrames& operator=(const CVideoFrames&) = delete;

    // Opens the file (with the loader's safeguards) at its first picture. False when the file
    // cannot be read or its first stream is not video that can be decoded.
    bool Open(const std::string& path);

    // A single still picture (a picture file rather than a clip): it has only picture 0.
    bool IsStill() const { return m_bStill; }

    // The number of pictures the container states; -1 when it states none. A still states 1.
    int64_t StatedCount() const { return m_nStated; }

    // The next picture, or null at the end of the stream (or where decoding cannot go on).
    // The picture stays valid until the next call.
    const AVFrame* Next();

    // How the stream's pictures are turned upright (its display matrix), as the load turns
    // the first one.
    Orientation StreamOrientation() const;

    // The index of the picture Next returned last; -1 before the first.
    int64_t Index() const { return m_nIndex; }

    // Decodes on to the end and returns how many pictures the stream holds in all (those
    // already returned included).
    int64_t CountAll();

private:
    CFfmpegInput m_input;
    CodecPointer m_pCodec;
    FramePointer m_pPicture;
    AVPacket* m_pPacket = nullptr;
    int m_nStream = 0;
    bool m_bStill = false;
    bool m_bDraining = false;
    int64_t m_nStated = -1;
    int64_t m_nIndex = -1;
};

}  // namespace imbrica
