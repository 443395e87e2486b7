// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "bench/BenchServices.h"
#include "frame/FrameSource.h"

namespace imbrica {

// The repository's sample photograph enlarged to width x height by nearest neighbour: the
// colour statistics of a real picture (its ties, greys and whole hues) at a photo's size, as
// blue, green, red bytes. Empty when it cannot be loaded.
inline const std::vector<uint8_t>& SamplePhotoFrame(int width, int height) {
    static std::map<std::pair<int, int>, std::vector<uint8_t>> frames;
    std::vector<uint8_t>& frame = frames[{width, height}];
    if (!frame.empty()) {
        return frame;
    }
    const std::string path = IMBRICA_SAMPLE_PICTURE;
    BenchServices services;
    CFrameSource source(services);
    if (!source.Load(path)) {
        return frame;
    }
    const int sw = source.Width(), sh = source.Height();
    frame.resize(size_t(3) * size_t(width) * size_t(height));
    for (int y = 0; y < height; ++y) {
        const uint8_t* row =
            source.Pixels() + size_t(3) * size_t(sw) * size_t(int64_t(y) * sh / height);
        for (int x = 0; x < width; ++x) {
            const uint8_t* p = row + 3 * (int64_t(x) * sw / width);
            uint8_t* q = frame.data() + 3 * (size_t(y) * size_t(width) + size_t(x));
            q[0] = p[0];
            q[1] = p[1];
            q[2] = p[2];
        }
    }
    return frame;
}

}  // namespace imbrica
