// SPDX-License-Identifier: GPL-3.0-or-later
#include "frame/FrameAt.h"

extern "C" {
#include <libavutil/frame.h>
}

#include "frame/FfmpegOrient.h"
#include "frame/VideoFrames.h"

namespace imbrica {

namespace {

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
    CVideoFrames frames;
    if (!frames.Open(fileName)) {
        services.ShowMessage("Couldn't load the file!");
        return kRefused;
    }
    const AVFrame* picture = frames.At(index);
    if (!picture) {
        services.ShowMessage("Frame " + std::to_string(index) +
                             " is past the end of the clip: it has " + Frames(frames.Index() + 1) +
                             ".");
        return kRefused;
    }
    // Turned as the load turned picture 0 (upright, unless stored pixels were asked for), at its
    // size, which the load checked against the limits.
    const int32_t width = source.Width();
    const int32_t height = source.Height();
    const Orientation orientation =
        source.StoredOrientation() ? Orientation{} : frames.StreamOrientation();
    FramePointer upright = OrientPicture(FramePointer(av_frame_clone(picture)), orientation);
    if (!upright) {
        FatalLowMemory(services);
    }
    std::unique_ptr<uint8_t[]> pixels = CFrameSource::AllocateFrame(width, height, services);
    if (!WriteBgrRows(*upright, width, height, pixels.get(), ptrdiff_t(width) * 3)) {
        services.ShowMessage("Couldn't get the bitmap bits of frame " + std::to_string(index) +
                             "!");
        return kRefused;
    }
    source.ReplacePixels(std::move(pixels), width, height);
    return {};
}

bool ReadFrameCountInfo(const std::string& fileName, FrameCountInfo& info) {
    CVideoFrames frames;
    if (!frames.Open(fileName)) {
        return false;
    }
    info.still = frames.IsStill();
    info.stated = frames.StatedCount();
    return true;
}

int64_t CountFrames(const std::string& fileName) {
    CVideoFrames frames;
    return frames.Open(fileName) ? frames.CountAll() : -1;
}

}  // namespace imbrica
