// SPDX-License-Identifier: GPL-3.0-or-later
// Feeds arbitrary file contents to the whole load path: the loader's detectors (FFmpeg, and
// libheif for HEIF files), CFrameSource::Load and Reload. Any crash, hang, leak or sanitizer report
// is a fault.

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "FuzzInput.h"
#include "frame/FrameSource.h"

namespace {

using namespace imbrica;

std::string InputPath() {
    return fuzz::ScratchFolder() + "/input.bin";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string path = InputPath();
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        return 0;
    }
    std::fwrite(data, 1, size, file);
    std::fclose(file);

    fuzz::QuietServices services;
    CFrameSource source(services);
    if (source.Load(path) == 1) {
        // The frame must be exactly the decoded picture, top row first.
        if (source.Width() != source.DecodedWidth() || source.Height() != source.DecodedHeight() ||
            !source.Pixels()) {
            fuzz::Fail("the frame is not the decoded picture");
        }
        source.Reload();
        volatile uint8_t sink = 0;
        const size_t bytes = size_t(source.Width()) * size_t(source.Height()) * 3;
        for (size_t i = 0; i < bytes; i += 4096) {
            sink = sink + source.Pixels()[i];
        }
    }
    // A second load on the same detector must not be disturbed by the first.
    source.Load(path);
    return 0;
}
