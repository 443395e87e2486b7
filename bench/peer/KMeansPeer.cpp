// SPDX-License-Identifier: GPL-3.0-or-later
// kmeans-histogram: the value counts K-means starts from, over the photograph's HSI hue, beside
// OpenCV's 256-bin histogram of the same plane.

#include <opencv2/imgproc.hpp>

#include <array>
#include <memory>

#include "bench/peer/PeerBench.h"
#include "vexel/ByteHistogram.h"

namespace imbrica::peer {
namespace {

// Times counting the 256 byte values of one attribute plane, with both sides reading the same
// PhotoPlane vector by reference. Slot numbers start at 1, so this one is element 0 of the slots.
// The plane is computed on first use inside a factory, outside the timed loop.
constexpr int kHueSlot = 1;

const int kKMeansHistogram = RegisterPair(
    "kmeans-histogram",
    []() -> Body {
        const std::vector<uint8_t>& plane = PhotoPlane(kHueSlot);
        if (plane.empty()) {
            return {};
        }
        return [&plane] {
            std::array<int64_t, 256> counts{};
            AddByteCounts(plane.data(), plane.size(), counts.data());
            benchmark::DoNotOptimize(counts.data());
        };
    },
    []() -> Body {
        const std::vector<uint8_t>& plane = PhotoPlane(kHueSlot);
        if (plane.empty()) {
            return {};
        }
        // Kept across iterations, so calcHist can reuse its storage after the first one.
        auto histogram = std::make_shared<cv::Mat>();
        return [&plane, histogram] {
            const cv::Mat image(kHeight, kWidth, CV_8UC1, const_cast<uint8_t*>(plane.data()));
            const int channels[] = {0};
            const int size[] = {256};
            // The upper bound is exclusive: 256 bins over 0 to 256 are one value wide, and 255
            // lands in the last.
            const float range[] = {0, 256};
            const float* ranges[] = {range};
            cv::calcHist(&image, 1, channels, cv::Mat(), *histogram, 1, size, ranges);
            benchmark::DoNotOptimize(histogram->data);
        };
    });

}  // namespace
}  // namespace imbrica::peer
