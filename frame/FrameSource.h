// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "frame/ClipTiming.h"
#include "frame/DecodedPicture.h"
#include "frame/FrameRect.h"
#include "frame/MediaDetector.h"
#include "frame/Status.h"
#include "frame/UserServices.h"

namespace imbrica {

// Owns the current RGB frame (top row first, rows of width x 3 bytes without padding, pixels
// blue, green, red) and the decoded picture it was last built from, upright (as the file's
// orientation asks, unless pictures are loaded as stored).
class CFrameSource {
public:
    explicit CFrameSource(IUserServices& services,
                          MediaDetectorFactory detectorFactory = CreateMediaDetector);
    ~CFrameSource();
    CFrameSource(const CFrameSource&) = delete;
    CFrameSource& operator=(const CFrameSource&) = delete;

    // Decodes the picture at time 0 of the file's first stream and rebuilds the frame from it.
    // 1 when a new picture is stored, 0 otherwise (the frame and the picture are kept). A
    // picture the decoders cannot take, or one that does not fit the memory the process can
    // get, is refused with a message before anything large is allocated.
    int Load(const std::string& fileName) { return LoadPicture(fileName).Ok() ? 1 : 0; }
    // The same, saying how it ended: Ok, NotAPicture (the first stream holds no video picture;
    // nothing was shown), Refused (a message said why; systemError holds the errno behind it
    // when one is known) or Damaged (the decoder reported damage and the user did not choose
    // "Load anyway", or nothing could be decoded of the damaged data). The system's messages carry
    // the reason on their next line.
    Status LoadPicture(const std::string& fileName);
    // What LoadPicture gives of the frame but its pixels, for a caller that wants the size: the
    // same size, still or clip, stated count and timing, and the same refusals (the limits, the
    // memory the frame would need). A still whose header states its size and turn is not
    // decoded at all; then the frame holds no pixels (HasFrame() is false) and DoubleSize and
    // Crop change its size alone, with their own checks and messages. Anything else is loaded
    // as LoadPicture loads it.
    Status ReadPictureSize(const std::string& fileName);

    // Later loads take a damaged picture as the decoder gave it, with a warning naming the
    // damage, instead of asking.
    void SetAcceptDamaged(bool accept) { m_bAcceptDamaged = accept; }
    bool AcceptDamaged() const { return m_bAcceptDamaged; }

    // Later loads give pictures as the file stores them, ignoring its orientation.
    void SetStoredOrientation(bool stored) { m_bStoredOrientation = stored; }
    bool StoredOrientation() const { return m_bStoredOrientation; }
    // Bytes a pixel that the owner allocates with every new frame (its display copies), so
    // that a load or "x 2" counts them before it starts.
    void SetViewBytesPerPixel(uint32_t bytes) { m_nViewBytesPerPixel = bytes; }

    // Rebuilds the frame from the decoded picture at its full size.
    void Reload();

    // Replaces the frame by its 2 x 2 enlargement. False, with a message and the frame kept,
    // when the enlarged size cannot be represented or does not fit the memory there is.
    bool DoubleSize();

    // Replaces the frame by the rectangle of it (corners in any order). NotInFrame, with
    // nothing shown and the frame kept, when the rectangle is empty or does not lie within the
    // frame (CropRefusalText words it); Refused, with a message and the frame kept, when the
    // cropped picture does not fit the memory there is; without the memory for the copy: "Low
    // memory!" and the end of the program.
    Status Crop(const FrameRect& rect);

    // Takes a complete frame of width x height x 3 bytes.
    void ReplacePixels(std::unique_ptr<uint8_t[]> pixels, int32_t width, int32_t height);

    int32_t Width() const { return m_nWidth; }
    int32_t Height() const { return m_nHeight; }
    const uint8_t* Pixels() const { return m_pPixels.get(); }
    bool HasFrame() const { return m_pPixels != nullptr; }
    // A decoded picture is stored, so Reload can run.
    bool HasDecodedPicture() const { return m_pDecoded != nullptr; }
    // What the last accepted load read: a single still picture (else a clip), and the number of
    // pictures its container states (-1 when it states none).
    bool IsStill() const { return m_bStill; }
    int64_t StatedFrameCount() const { return m_nStatedFrames; }
    // A clip's pictures a second and length, as its container states them (0 for a still).
    const ClipTiming& Timing() const { return m_timing; }

    // Bytes of the frame, or of a display row; false when the count would overflow.
    static bool FrameBytes(int32_t width, int32_t height, size_t& bytes);
    // A block for a frame of width x height, whose byte count FrameBytes accepts, with
    // kFrameWriteSlack spare bytes after its last row for a conversion to write into. Without
    // the memory: "Low memory!" and the end of the program.
    static std::unique_ptr<uint8_t[]> AllocateFrame(int32_t width, int32_t height,
                                                    IUserServices& services);
    // Display rows are 3 x width rounded up to a multiple of 4: 3W + (W mod 4).
    static int64_t DisplayStride(int32_t width) { return int64_t{3} * width + width % 4; }

private:
    IUserServices& m_services;
    MediaDetectorFactory m_detectorFactory;

    int32_t m_nWidth = 0;
    int32_t m_nHeight = 0;
    std::unique_ptr<uint8_t[]> m_pPixels;
    // The last picture a load accepted, with its size; a failed load leaves all three alone.
    // It is the decoder's own picture, so the frame is its only full-size copy.
    bool m_bStill = false;
    int64_t m_nStatedFrames = -1;
    ClipTiming m_timing;
    int32_t m_nDecodedWidth = 0;
    int32_t m_nDecodedHeight = 0;
    std::unique_ptr<IDecodedPicture> m_pDecoded;
    std::unique_ptr<IMediaDetector> m_pDetector;
    bool m_bStoredOrientation = false;
    bool m_bAcceptDamaged = false;
    // The frame is a size without pixels (ReadPictureSize).
    bool m_bSizeOnly = false;

    Status Open(const std::string& fileName, bool sizeOnly);
    uint32_t m_nViewBytesPerPixel = 0;
};

}  // namespace imbrica
