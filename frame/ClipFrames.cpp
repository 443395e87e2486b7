// SPDX-License-Identifier: GPL-3.0-or-later
#include "frame/ClipFrames.h"

extern "C" {
#include <libavutil/frame.h>
}

#include "frame/FfmpegOrient.h"

namespace imbrica {

bool CClipFrames::Open(const std::string& fileName, int32_t width, int32_t height,
                       bool storedOrientation) {
    // Cleared before the reopen, so after a failed Open WriteFrame returns Failed rather than
    // reading the previous file's picture.
    m_pPicture = nullptr;
    m_nWidth = width;
    m_nHeight = height;
    if (!m_frames.Open(fileName)) {
        return false;
    }
    m_orientation = storedOrientation ? Orientation{} : m_frames.StreamOrientation();
    return true;
}

bool CClipFrames::Seek(int64_t index) {
    // A failed seek also drops the earlier picture, since the null replaces it.
    m_pPicture = m_frames.At(index);
    return m_pPicture != nullptr;
}

FramePointer CClipFrames::UprightPicture() const {
    // The clone holds its own reference to the picture's buffers, which leaves m_pPicture in place
    // for a further call.
    return m_pPicture ? OrientPicture(FramePointer(av_frame_clone(m_pPicture)), m_orientation)
                      : nullptr;
}

bool CClipFrames::ConvertPicture(const AVFrame& upright, uint8_t* rows, int threads) const {
    return WriteBgrRows(upright, m_nWidth, m_nHeight, rows, ptrdiff_t(m_nWidth) * 3, threads);
}

CClipFrames::Written CClipFrames::WriteFrame(uint8_t* rows) const {
    if (!m_pPicture) {
        return Written::Failed;
    }
    // A missing picture is already ruled out, so null here means memory ran out.
    const FramePointer upright = UprightPicture();
    if (!upright) {
        return Written::NoMemory;
    }
    return ConvertPicture(*upright, rows, 0) ? Written::Ok : Written::Failed;
}

}  // namespace imbrica
