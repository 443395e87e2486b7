// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The union of an approximation over all shifts in its morphological form, with OpenCV: the
// pixels that are not dark (a threshold), the positions whose H x W block is white (Upper: an
// erosion by the block; Lower: a dilation; Border: no row segment of W pixels mixed, its
// erosion equal to its dilation, eroded over H rows), then the pixels such a block covers (a
// dilation by the block). The same work as the union, done the way OpenCV's users would.

#include <opencv2/imgproc.hpp>

#include <cstdint>

#include "vexel/ApproximationKernels.h"

namespace imbrica::peer {

struct MorphologyImages {
    cv::Mat light, allLight, anyLight, unmixed, positions, shiftUnion;
};

inline void MorphologyUnion(const uint8_t* source, int width, int height, int blockHeight,
                            int blockWidth, uint8_t threshold, Approximation kind,
                            MorphologyImages& m) {
    const cv::Mat image(height, width, CV_8UC1, const_cast<uint8_t*>(source));
    const cv::Mat block = cv::getStructuringElement(cv::MORPH_RECT, {blockWidth, blockHeight});
    // Not dark: at least the threshold.
    cv::threshold(image, m.light, threshold - 1, 255, cv::THRESH_BINARY);
    if (kind == Approximation::Upper) {
        cv::erode(m.light, m.positions, block, {0, 0});
    } else if (kind == Approximation::Lower) {
        cv::dilate(m.light, m.positions, block, {0, 0});
    } else {
        const cv::Mat segment = cv::getStructuringElement(cv::MORPH_RECT, {blockWidth, 1});
        const cv::Mat column = cv::getStructuringElement(cv::MORPH_RECT, {1, blockHeight});
        cv::erode(m.light, m.allLight, segment, {0, 0});
        cv::dilate(m.light, m.anyLight, segment, {0, 0});
        cv::compare(m.allLight, m.anyLight, m.unmixed, cv::CMP_EQ);
        cv::erode(m.unmixed, m.positions, column, {0, 0});
    }
    cv::dilate(m.positions, m.shiftUnion, block, {blockWidth - 1, blockHeight - 1});
}

}  // namespace imbrica::peer
