// SPDX-License-Identifier: GPL-3.0-or-later
// The nine attribute planes beside OpenCV's HSV and HLS conversions of the same frame (six
// 8-bit channels between them):
//   attributes        warm planes and warm output images;
//   attributes-noise  the same on uniform random colours;
//   create-table      Create table with fresh slots every time, beside the two conversions
//                     into fresh images.

#include <opencv2/imgproc.hpp>

#include <memory>

#include "bench/peer/PeerBench.h"
#include "colour/AttributeSlots.h"
#include "colour/ConversionDriver.h"

namespace imbrica::peer {
namespace {

// Registers its benchmark pairs while namespace-scope constants are initialised; the constants
// only hold RegisterPair's 0. Each side of a pair is a factory that runs once per benchmark run,
// before the timed loop, and returns the closure that the loop repeats, or an empty one when the
// frame is missing, which ends the run with an error. Buffers made in the factory are thus warm,
// while those made in the closure are paid for in each iteration. Closures share their buffers
// through shared_ptr, since std::function needs copyable targets.
Prepare ImbricaAttributes(const std::vector<uint8_t>& (*input)()) {
    return [input]() -> Body {
        const std::vector<uint8_t>& frame = input();
        if (frame.empty()) {
            return {};
        }
        auto slots = std::make_shared<AttributeSlots>();
        auto services = std::make_shared<BenchServices>();
        CreateAttributeImages(frame.data(), kWidth, kHeight, *slots, nullptr, *services);
        return [&frame, slots, services] {
            uint8_t* planes[kAttributeSlotCount];
            for (int s = 0; s < kAttributeSlotCount; ++s) {
                planes[s] = (*slots)[s].GetData();
            }
            RunAllConversions(frame.data(), planes, int32_t(kPixels), [](int64_t) {});
        };
    };
}

Prepare PeerAttributes(const std::vector<uint8_t>& (*input)()) {
    return [input]() -> Body {
        const std::vector<uint8_t>& frame = input();
        if (frame.empty()) {
            return {};
        }
        auto hsv = std::make_shared<cv::Mat>(kHeight, kWidth, CV_8UC3);
        auto hls = std::make_shared<cv::Mat>(kHeight, kWidth, CV_8UC3);
        return [&frame, hsv, hls] {
            // Wraps the frame's bytes without copying them; the const_cast holds because cvtColor
            // only reads its source.
            const cv::Mat bgr(kHeight, kWidth, CV_8UC3, const_cast<uint8_t*>(frame.data()));
            // The destination already has the right size and type, so cvtColor writes into it
            // without allocating.
            cv::cvtColor(bgr, *hsv, cv::COLOR_BGR2HSV);
            cv::cvtColor(bgr, *hls, cv::COLOR_BGR2HLS);
        };
    };
}

const std::vector<uint8_t>& NoiseFrame() {
    return Noise(3);
}

// The input goes in as a function pointer, so no frame is loaded until a benchmark's factory runs.
const int kAttributes =
    RegisterPair("attributes", ImbricaAttributes(&Photo), PeerAttributes(&Photo));
const int kAttributesNoise =
    RegisterPair("attributes-noise", ImbricaAttributes(&NoiseFrame), PeerAttributes(&NoiseFrame));

const int kCreateTable = RegisterPair(
    "create-table",
    []() -> Body {
        const std::vector<uint8_t>& frame = Photo();
        if (frame.empty()) {
            return {};
        }
        auto services = std::make_shared<BenchServices>();
        return [&frame, services] {
            // Local to the body, so allocating and releasing the planes is part of the measured
            // time.
            AttributeSlots slots;
            CreateAttributeImages(frame.data(), kWidth, kHeight, slots, nullptr, *services);
            benchmark::DoNotOptimize(slots[8].GetData());
        };
    },
    []() -> Body {
        const std::vector<uint8_t>& frame = Photo();
        if (frame.empty()) {
            return {};
        }
        return [&frame] {
            const cv::Mat bgr(kHeight, kWidth, CV_8UC3, const_cast<uint8_t*>(frame.data()));
            // Empty at the start of each iteration, which makes cvtColor allocate both results
            // anew.
            cv::Mat hsv;
            cv::Mat hls;
            cv::cvtColor(bgr, hsv, cv::COLOR_BGR2HSV);
            cv::cvtColor(bgr, hls, cv::COLOR_BGR2HLS);
            benchmark::DoNotOptimize(hls.data);
        };
    });

}  // namespace
}  // namespace imbrica::peer
