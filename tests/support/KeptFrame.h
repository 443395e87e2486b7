// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "frame/FrameSource.h"

namespace imbrica::test {

// After a refused load: the frame is still the width x height picture of these bytes, and
// "Reload Image" rebuilds it from the decoded picture that was kept.
inline void ExpectFrameKept(CFrameSource& source, int32_t width, int32_t height,
                            const std::vector<uint8_t>& bytes) {
    const size_t size = size_t(width) * size_t(height) * 3;
    for (int pass = 0; pass < 2; ++pass) {
        ASSERT_EQ(source.Width(), width);
        ASSERT_EQ(source.Height(), height);
        EXPECT_EQ(std::vector<uint8_t>(source.Pixels(), source.Pixels() + size), bytes);
        source.Reload();
    }
}

}  // namespace imbrica::test
