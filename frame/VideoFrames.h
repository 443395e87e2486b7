// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>

#include "frame/FfmpegDecodeLog.h"
#include "frame/FfmpegInput.h"
#include "frame/FfmpegPicture.h"
#include "frame/KeyFrames.h"
#include "frame/Orientation.h"

namespace imbrica {

// The pictures of a file's first stream, one after the other in presentation order (the order
// a decoder gives them, as FFmpeg's own tool numbers them for its select filter). Picture N is
// reached by decoding sequentially, from the nearest earlier key frame where the packets tell
// every picture's place, else from the start of the file: the N-th picture is always the N-th
// one shown, never the one a seek happens to land near.
class CVideoFrames {
public:
    CVideoFrames() = default;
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

    // Picture `index`, or null when the stream ends before it (Index() then tells how many
    // pictures it holds). Goes back to the start for an index already passed. The picture stays
    // valid until the next call.
    const AVFrame* At(int64_t index);

    // How the stream's pictures are turned upright (its display matrix), as the load turns
    // the first one.
    Orientation StreamOrientation() const;

    // Pictures a second as the stream states them (its average rate, else its base rate); 0
    // when it states neither.
    double FrameRate() const;
    // The clip's length in seconds as the container or the stream states it (StatedDuration);
    // 0 when neither does.
    double Duration() const;
    // When `picture` (the one at `index`) is shown, in seconds after the first picture: by the
    // two pictures' time stamps where they have them, else by its index at the frame rate.
    double PictureTime(const AVFrame& picture, int64_t index) const;

    // What the decoder reported wrong with the picture Next or At returned last, in words;
    // empty for a clean picture.
    const std::string& Damage() const { return m_strDamage; }

    // The index of the picture Next returned last; -1 before the first.
    int64_t Index() const { return m_nIndex; }

    // How many pictures the decoder has given since the file was last opened (by At too): a
    // measure of how far decoding had to run.
    int64_t Decoded() const { return m_nDecoded; }

    // Decodes on to the end and returns how many pictures the stream holds in all (those
    // already returned included). A limit of 0 or more stops the count there: a stream of more
    // pictures than that counts as limit.
    int64_t CountAll(int64_t limit = -1);

    // Reads on (without decoding) and returns how many packets of the stream that hold data
    // the file has from the start, stopping at limit (0 or more). Only on a stream not yet read
    // from; it is left read to where the count stopped. What a file holds, whatever count its
    // header states.
    int64_t CountPackets(int64_t limit);

private:
    enum class Seek { Declined, Reached, Lost };
    // Picture `index` by way of the last key frame at or before it: Reached (the picture is in
    // m_pPicture), Declined (nothing moved: decoding on from here is as near), or Lost (the
    // file was read or moved, and the landing could not be trusted).
    Seek SeekTo(int64_t index);
    // A picture's presentation time stamp, else FFmpeg's best guess at one.
    static int64_t Stamp(const AVFrame& picture);
    // The decoder's next picture, not counted.
    AVFrame* Decode();

    std::string m_path;
    CKeyFrames m_keys;
    bool m_bKeysRead = false;
    bool m_bStarted = false;  // packets have been read for decoding since the open
    CFfmpegInput m_input;
    CodecPointer m_pCodec;
    FramePointer m_pPicture;
    PacketPointer m_pPacket;
    int m_nStream = 0;
    bool m_bStill = false;
    bool m_bDraining = false;
    int64_t m_nStated = -1;
    int64_t m_nIndex = -1;
    int64_t m_nDecoded = 0;
    // What the decoder said of each packet, numbered as they were sent.
    CDecodeMessages m_said;
    int64_t m_nPacketSerial = 0;
    std::string m_strDamage;
    int64_t m_nFirstStamp = INT64_MIN;  // the first picture's time stamp, once known
};

}  // namespace imbrica
