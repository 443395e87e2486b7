// SPDX-License-Identifier: GPL-3.0-or-later
#include "frame/FrameAt.h"

#include <algorithm>

#include "frame/ClipFrames.h"
#include "frame/HeifInput.h"
#include "frame/LoadReasons.h"
#include "frame/MessageTexts.h"
#include "frame/VideoFrames.h"

namespace imbrica {

namespace {

// Fetches one picture of a clip by its index and counts a clip's pictures. Picture 0 comes from
// the frame source's own load. A later one is decoded through a separate clip reader, opened with
// the size and orientation that load settled, and then handed to the source as its new frame. The
// counting functions open the file on their own and touch no frame source.
std::string Frames(int64_t count) {
    return std::to_string(count) + (count == 1 ? " frame" : " frames");
}

}  // namespace

Status LoadFrameAt(CFrameSource& source, IUserServices& services, const std::string& fileName,
                   int64_t index) {
    constexpr Status kRefused{StatusCode::Refused};
    if (index < 0) {
        services.ShowMessage("Frame " + std::to_string(index) +
                             " does not exist: frames count from 0.");
        return kRefused;
    }
    const Status loaded = source.LoadPicture(fileName);
    if (!loaded.Ok() || index == 0) {
        return loaded;
    }
    if (source.IsStill()) {
        services.ShowMessage("Frame " + std::to_string(index) +
                             " does not exist: a still picture has only frame 0.");
        return kRefused;
    }
    // Turned as the load turned picture 0, at its size, which the load checked against the
    // limits.
    const int32_t width = source.Width();
    const int32_t height = source.Height();
    CClipFrames clip;
    if (!clip.Open(fileName, width, height, source.StoredOrientation())) {
        services.ShowMessage(kCannotLoadFileText);
        return kRefused;
    }
    if (!clip.Seek(index)) {
        services.ShowMessage("Frame " + std::to_string(index) +
                             " is past the end of the clip: it has " + Frames(clip.CountSeen()) +
                             ".");
        return kRefused;
    }
    // A later picture is damaged in its own right, and taken on the same terms as picture 0.
    if (!clip.Damage().empty() &&
        !TakeDamagedPicture(services, source.AcceptDamaged(), fileName, clip.Damage())) {
        return Status{StatusCode::Damaged};
    }
    std::unique_ptr<uint8_t[]> pixels = CFrameSource::AllocateFrame(width, height, services);
    switch (clip.WriteFrame(pixels.get())) {
        case CClipFrames::Written::Ok:
            break;
        case CClipFrames::Written::NoMemory:
            FatalLowMemory(services);
        case CClipFrames::Written::Failed:
            services.ShowMessage(FrameBitsText(index));
            return kRefused;
    }
    source.ReplacePixels(std::move(pixels), width, height);
    return {};
}

int64_t ClipPictureCount(const std::string& fileName, int64_t limit) {
    // A HEIF file is one still, which libheif reads and FFmpeg's demuxers would misread.
    if (CHeifInput::IsHeifFile(fileName)) {
        return -1;
    }
    // The file is opened once: a count the container does not state is decoded on from there.
    CVideoFrames frames;
    if (!frames.Open(fileName) || frames.IsStill()) {
        return -1;
    }
    if (frames.StatedCount() < 0) {
        return frames.CountAll(limit);
    }
    // A header may claim any count: the stated one is taken only as far as the file holds
    // pictures for it, so that nothing is ever planned or allocated by the claim alone.
    const int64_t stated = frames.StatedCount();
    return frames.CountPackets(limit >= 0 ? std::min(stated, limit) : stated);
}

int64_t CountFrames(const std::string& fileName, int64_t limit) {
    // A HEIF file holds one picture for the loader, its primary one, when its header reads.
    if (CHeifInput::IsHeifFile(fileName)) {
        CHeifInput input;
        return input.Open(fileName) ? (limit >= 0 ? std::min<int64_t>(limit, 1) : 1) : -1;
    }
    CVideoFrames frames;
    return frames.Open(fileName) ? frames.CountAll(limit) : -1;
}

}  // namespace imbrica
