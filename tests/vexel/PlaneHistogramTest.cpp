// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "vexel/PlaneHistogram.h"

namespace imbrica {
namespace {

// Sizes around the fast count's steps: words of 8 bytes, blocks of 2^18, threads from 2^21.
class PlaneHistogramSizes : public testing::TestWithParam<size_t> {};

// The values 0, 1, ..., 255, 0, 1, ... : with n = 256 q + r pixels, value v is counted q + 1
// times when v < r and q times otherwise.
TEST_P(PlaneHistogramSizes, CyclicValuesGiveKnownCounts) {
    const size_t n = GetParam();
    std::vector<uint8_t> plane(n);
    for (size_t i = 0; i < n; ++i) {
        plane[i] = uint8_t(i);
    }
    const Histogram counts = ComputeHistogram(plane.data(), n);
    for (size_t v = 0; v < 256; ++v) {
        ASSERT_EQ(counts[v], int64_t(n / 256 + (v < n % 256 ? 1 : 0))) << "value " << v;
    }
}

TEST_P(PlaneHistogramSizes, RandomAndUniformMatchThePlainCount) {
    const size_t n = GetParam();
    std::mt19937 random{uint32_t(n)};
    std::vector<uint8_t> plane(n);
    for (uint8_t& v : plane) {
        v = uint8_t(random());
    }
    EXPECT_EQ(ComputeHistogram(plane.data(), n), PlainHistogram(plane.data(), n));
    // One value everywhere: every count lands in the same bin of the partial tables.
    std::vector<uint8_t> uniform(n, 255);
    const Histogram counts = ComputeHistogram(uniform.data(), n);
    EXPECT_EQ(counts[255], int64_t(n));
    EXPECT_EQ(counts, PlainHistogram(uniform.data(), n));
}

INSTANTIATE_TEST_SUITE_P(Sizes, PlaneHistogramSizes,
                         testing::Values(size_t{0}, size_t{1}, size_t{7}, size_t{8}, size_t{9},
                                         size_t{255}, size_t{257}, (size_t{1} << 18) - 1,
                                         (size_t{1} << 18) + 3, (size_t{1} << 21) - 5,
                                         (size_t{1} << 21) + 13, size_t{4000} * 3000 + 1),
                         [](const testing::TestParamInfo<size_t>& info) {
                             std::string name = std::to_string(info.param);
                             return name.insert(0, 1, 'n');
                         });

}  // namespace
}  // namespace imbrica
