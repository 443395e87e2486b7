// SPDX-License-Identifier: GPL-3.0-or-later
// Feeds arbitrary file contents to the whole load path: the loader's detectors (FFmpeg, and
// libheif for HEIF files), CFrameSource::Load and Reload. Any crash, hang, leak or sanitizer report
// is a fault.

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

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
        // The frame must be exactly the decoded picture, top row first: what a reload of
        // the kept picture makes again.
        if (!source.Pixels()) {
            fuzz::Fail("no frame after a load");
        }
        const int32_t width = source.Width(), height = source.Height();
        const size_t bytes = size_t(width) * size_t(height) * 3;
        const std::vector<uint8_t> loaded(source.Pixels(), source.Pixels() + bytes);
        source.Reload();
        if (source.Width() != width || source.Height() != height || !source.Pixels() ||
            !std::equal(loaded.begin(), loaded.end(), source.Pixels())) {
            fuzz::Fail("the frame is not the decoded picture");
        }
    }
    // A second load on the same detector must not be disturbed by the first.
    source.Load(path);
    return 0;
}
