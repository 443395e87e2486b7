// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The block averages of one run of blocks, lane by lane, for the files that build them
// for one instruction set each (AverageLanes*.cpp). A file supplies the vector type Lanes:
//   using Vector; kCount (16-bit lanes of a Vector); kWidestBlock (the widest block it takes);
//   Widen(p): the kCount bytes at p as 16-bit lanes;  Load(p) / Store(p, v): kCount lanes;
//   Add, Sub, And, MulHigh (the high half of the unsigned product), Shift(v, count): right,
//   by the count in the low lane of an __m128i; Splat(x): x in every lane;
//   Narrow(p, low, high): the 2 kCount lanes of low, then high (each at most 255), as bytes.

#include <emmintrin.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>

#include "vexel/AverageLanes.h"

namespace imbrica {

// Internal linkage in each file built with it: an out-of-line copy compiled for a wider
// instruction set must never be the one a narrower file calls.
namespace {

// BlockDivisor (MosaicKernels.h) on every lane at once: each sum s below 2^16 becomes
// floor(s / n), n of 1 to 256, by the multiply-high method that is exact for all 16-bit
// numerators. With l = ceil(log2 n) and m = floor(2^16 (2^l - n) / n) + 1 (below 2^16),
// t = s m / 2^16 and floor(s / n) = (t + (s - t) / 2) / 2^(l - 1); for n = 1 (l = 0, m = 1,
// t = 0) both shifts are 0 and the sum is its own quotient.
template <typename Lanes>
class BlockDivisorLanes {
public:
    using Vector = typename Lanes::Vector;

    explicit BlockDivisorLanes(int32_t n) {
        int l = 0;
        while ((int32_t{1} << l) < n) {
            ++l;
        }
        const uint64_t m =
            ((uint64_t{1} << 16) * uint64_t((int32_t{1} << l) - n)) / uint64_t(n) + 1;
        m_multiplier = Lanes::Splat(uint16_t(m));
        m_firstShift = _mm_cvtsi32_si128(l > 0 ? 1 : 0);
        m_secondShift = _mm_cvtsi32_si128(l > 0 ? l - 1 : 0);
    }

    Vector operator()(Vector sums) const {
        const Vector t = Lanes::MulHigh(sums, m_multiplier);
        const Vector half = Lanes::Shift(Lanes::Sub(sums, t), m_firstShift);
        return Lanes::Shift(Lanes::Add(t, half), m_secondShift);
    }

private:
    Vector m_multiplier;
    __m128i m_firstShift;
    __m128i m_secondShift;
};

// The run's average bytes for blocks H rows by W pixels of C channels; rows[r] + x0 is the
// run's first byte in row r of the band, runBytes (at most kAverageRunBytes, whole blocks) its
// length. Column sums over the H rows first (at most 16 x 255); then byte i of the run, channel
// i mod C of pixel k = (i mod W C) / C of its block, takes the sum of the column sums i + d C
// for the d with 0 <= k + d < W (at most 256 x 255: 16 bits), divided by H W. Each lane adds
// its 2 W - 1 neighbours at d = -(W - 1) .. W - 1 with those of other blocks masked off; the
// masks repeat with the block, and each lane reads them at its place in its block.
template <typename Lanes, int C, int W>
class BlockAverageRun {
public:
    using Vector = typename Lanes::Vector;
    static constexpr int kCount = Lanes::kCount;
    static constexpr int kPeriod = W * C;       // bytes of a block row
    static constexpr int kReach = (W - 1) * C;  // column sums a lane reads on either side
    static constexpr int kStep = 2 * kCount;    // bytes of one output vector

    static void Run(const uint8_t* const* rows, int32_t H, size_t x0, int32_t runBytes,
                    uint8_t* out) {
        alignas(64) uint16_t padded[kReach + kAverageRunBytes + kStep + kReach];
        uint16_t* sums = padded + kReach;
        int32_t i = 0;
        for (; i + kCount <= runBytes; i += kCount) {
            Vector sum = Lanes::Widen(rows[0] + x0 + size_t(i));
            for (int32_t r = 1; r < H; ++r) {
                sum = Lanes::Add(sum, Lanes::Widen(rows[r] + x0 + size_t(i)));
            }
            Lanes::Store(sums + i, sum);
        }
        for (; i < runBytes; ++i) {
            uint16_t sum = 0;
            for (int32_t r = 0; r < H; ++r) {
                sum = uint16_t(sum + rows[r][x0 + size_t(i)]);
            }
            sums[i] = sum;
        }
        // Lanes past the run (their bytes are not used) and the neighbours outside it read 0.
        std::fill(padded, sums, uint16_t{0});
        std::fill(sums + runBytes, sums + runBytes + kStep + kReach, uint16_t{0});

        const BlockDivisorLanes<Lanes> divide(H * W);
        int phase = 0;  // the place of the first lane in its block row, 0 .. kPeriod - 1
        for (i = 0; i < runBytes; i += kStep) {
            const Vector low = divide(Totals(sums + i, phase));
            phase = (phase + kCount) % kPeriod;
            const Vector high = divide(Totals(sums + i + kCount, phase));
            phase = (phase + kCount) % kPeriod;
            Lanes::Narrow(out + i, low, high);
        }
    }

private:
    // kMasks[d + W - 1][p]: all ones where a lane at place p mod kPeriod of its block row has
    // its neighbour d pixels along in its own block; kCount places past one period, so that the
    // lanes from any place read theirs in one load.
    static constexpr auto kMasks = [] {
        std::array<std::array<uint16_t, kPeriod + kCount>, 2 * W - 1> masks{};
        for (int d = -(W - 1); d <= W - 1; ++d) {
            for (int p = 0; p < kPeriod + kCount; ++p) {
                const int k = (p % kPeriod) / C + d;
                masks[size_t(d + W - 1)][size_t(p)] = k >= 0 && k < W ? 0xFFFF : 0;
            }
        }
        return masks;
    }();

    static Vector Totals(const uint16_t* sums, int phase) {
        Vector total = Lanes::Load(sums);
        for (int d = -(W - 1); d <= W - 1; ++d) {
            if (d != 0) {
                const Vector mask = Lanes::Load(kMasks[size_t(d + W - 1)].data() + phase);
                total = Lanes::Add(total, Lanes::And(mask, Lanes::Load(sums + d * C)));
            }
        }
        return total;
    }
};

// The table of runs for one instruction set, by channels (1 or 3) and block width.
template <typename Lanes, int C, size_t... Widths>
constexpr std::array<AverageRun, sizeof...(Widths)> AverageRunsOf(std::index_sequence<Widths...>) {
    return {&BlockAverageRun<Lanes, C, int(Widths) + 1>::Run...};
}

template <typename Lanes>
AverageRun AverageRunOf(int channels, int32_t blockWidth) {
    static constexpr auto kGrey =
        AverageRunsOf<Lanes, 1>(std::make_index_sequence<Lanes::kWidestBlock>());
    static constexpr auto kRgb =
        AverageRunsOf<Lanes, 3>(std::make_index_sequence<Lanes::kWidestBlock>());
    if (blockWidth < 1 || blockWidth > Lanes::kWidestBlock) {
        return nullptr;
    }
    return (channels == 3 ? kRgb : kGrey)[size_t(blockWidth - 1)];
}

}  // namespace
}  // namespace imbrica
