// SPDX-License-Identifier: GPL-3.0-or-later
// Block computations beside the OpenCV operations that do the same work:
//   all-shifts-upper-16   the union of the Upper approximation over all 256 shifts of 16 x 16
//                         blocks, beside its morphological form (MorphologyUnion.h);
//   all-shifts-border-16  the same for Border;
//   mosaic-average-K      the K x K average mosaic of the colour photograph, beside an area
//                         reduction to one pixel a block enlarged again by replication.
// The attribute image is the photograph's HSI intensity, the threshold 128.

#include <opencv2/imgproc.hpp>

#include <memory>

#include "bench/peer/MorphologyUnion.h"
#include "bench/peer/PeerBench.h"
#include "vexel/BlockGrid.h"
#include "vexel/MosaicKernels.h"
#include "vexel/ShiftUnion.h"

namespace imbrica::peer {
namespace {

constexpr int kIntensitySlot = 3;
constexpr uint8_t kThreshold = 128;
constexpr int kBlock = 16;

Prepare ImbricaAllShifts(Approximation kind) {
    return [kind]() -> Body {
        const std::vector<uint8_t>& source = PhotoPlane(kIntensitySlot);
        if (source.empty()) {
            return {};
        }
        auto result = std::make_shared<std::vector<uint8_t>>(source);
        auto shiftUnion = std::make_shared<std::vector<uint8_t>>(kPixels, 0);
        return [&source, result, shiftUnion, kind] {
            UniteShifts(source.data(), result->data(), shiftUnion->data(), kWidth, kHeight, kBlock,
                        kBlock, kThreshold, kind);
        };
    };
}

Prepare PeerAllShifts(Approximation kind) {
    return [kind]() -> Body {
        const std::vector<uint8_t>& source = PhotoPlane(kIntensitySlot);
        if (source.empty()) {
            return {};
        }
        auto m = std::make_shared<MorphologyImages>();
        return [&source, m, kind] {
            MorphologyUnion(source.data(), kWidth, kHeight, kBlock, kBlock, kThreshold, kind, *m);
        };
    };
}

const int kAllShiftsUpper =
    RegisterPair("all-shifts-upper-16", ImbricaAllShifts(Approximation::Upper),
                 PeerAllShifts(Approximation::Upper));
const int kAllShiftsBorder =
    RegisterPair("all-shifts-border-16", ImbricaAllShifts(Approximation::Border),
                 PeerAllShifts(Approximation::Border));

int RegisterAverageMosaic(int block) {
    return RegisterPair(
        "mosaic-average-" + std::to_string(block),
        [block]() -> Body {
            const std::vector<uint8_t>& photo = Photo();
            if (photo.empty()) {
                return {};
            }
            auto result = std::make_shared<std::vector<uint8_t>>(photo);
            const BlockGrid grid = BlockGrid::Of(kWidth, kHeight, block, block, 0, 0);
            return [&photo, result, grid] {
                MosaicBlocks(photo.data(), result->data(), kWidth, 3, grid, 0, nullptr);
            };
        },
        [block]() -> Body {
            const std::vector<uint8_t>& photo = Photo();
            if (photo.empty()) {
                return {};
            }
            auto small = std::make_shared<cv::Mat>();
            auto large = std::make_shared<cv::Mat>(kHeight, kWidth, CV_8UC3);
            return [&photo, small, large, block] {
                const cv::Mat image(kHeight, kWidth, CV_8UC3, const_cast<uint8_t*>(photo.data()));
                cv::resize(image, *small, {kWidth / block, kHeight / block}, 0, 0, cv::INTER_AREA);
                cv::resize(*small, *large, {kWidth, kHeight}, 0, 0, cv::INTER_NEAREST);
            };
        });
}

const int kMosaicAverage2 = RegisterAverageMosaic(2);
const int kMosaicAverage8 = RegisterAverageMosaic(8);
const int kMosaicAverage16 = RegisterAverageMosaic(16);

}  // namespace
}  // namespace imbrica::peer
