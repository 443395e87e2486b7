// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>

#include "frame/Orientation.h"
#include "frame/VideoFrames.h"

namespace imbrica {

// The pictures of a clip as frames of one size, one after the other: each turned as the load
// turns picture 0 (upright, unless pictures are loaded as stored) and converted through the
// loader's own conversion at picture 0's upright size. Walking forward decodes each picture
// once; a picture already passed is reached by decoding again from the start.
class CClipFrames {
public:
    // width x height: picture 0's size as the load gave it. False when the file cannot be read
    // or its first stream is not video that can be decoded.
    bool Open(const std::string& fileName, int32_t width, int32_t height, bool storedOrientation);

    // Goes to picture `index`; false when the clip ends before it.
    bool Seek(int64_t index);
    // What the decoder reported wrong with the picture Seek went to; empty for a clean one.
    const std::string& Damage() const { return m_frames.Damage(); }
    // How many pictures the clip holds, once Seek has found its end.
    int64_t CountSeen() const { return m_frames.Index() + 1; }
    // The picture Seek went to last; -1 before the first.
    int64_t Index() const { return m_pPicture ? m_frames.Index() : -1; }
    // The number of pictures the container states (-1 when it states none), its pictures a
    // second, its length in seconds, and when the picture Seek went to is shown (seconds from
    // the start; 0 before the first).
    int64_t StatedCount() const { return m_frames.StatedCount(); }
    double FrameRate() const { return m_frames.FrameRate(); }
    double Duration() const { return m_frames.Duration(); }
    double PictureTime() const {
        return m_pPicture ? m_frames.PictureTime(*m_pPicture, m_frames.Index()) : 0;
    }

    // Writes the picture Seek went to as frame rows: top row first, width x 3 bytes a row,
    // blue, green, red, with kFrameWriteSlack spare bytes after them. NoMemory when the turn
    // cannot have its memory, Failed when the conversion cannot run.
    enum class Written { Ok, NoMemory, Failed };
    Written WriteFrame(uint8_t* rows) const;

    // The picture Seek went to, turned: what WriteFrame converts. It stays valid after the walk
    // goes on, for a conversion elsewhere (ConvertPicture, on any thread). Null without memory.
    FramePointer UprightPicture() const;
    // Writes an upright picture as WriteFrame does, its conversion on `threads` threads.
    bool ConvertPicture(const AVFrame& upright, uint8_t* rows, int threads) const;

    int32_t Width() const { return m_nWidth; }
    int32_t Height() const { return m_nHeight; }

private:
    CVideoFrames m_frames;
    const AVFrame* m_pPicture = nullptr;
    Orientation m_orientation;
    int32_t m_nWidth = 0;
    int32_t m_nHeight = 0;
};

}  // namespace imbrica
