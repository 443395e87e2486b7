// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "colour/ConversionDriver.h"
#include "colour/ConversionKernels.h"
#include "colour/ScalarConversions.h"
#include "colour/StoreDecision.h"
#include "tests/colour/ColourTestSupport.h"

namespace imbrica::test {
namespace {

// Every one of the 2^24 colours once (pixel i has blue i & 255, green (i >> 8) & 255, red
// i >> 16), then a few more so that the frame is no multiple of the SIMD width (8) or of the
// block a thread takes (16384): the last block holds 13 pixels, 5 of them in the scalar tail.
constexpr int64_t kAllColours = int64_t{1} << 24;
constexpr int64_t kExtra = 13;

// The AVX2 and AVX-512 kernels and paths are tested apart from the portable ones, so that on a
// processor without them their tests are reported as skipped rather than passed untested.
enum class Family { Portable, Avx2, Avx512 };

bool InFamily(ConversionPath path, Family family) {
    switch (family) {
        case Family::Avx2:
            return path == ConversionPath::Avx2;
        case Family::Avx512:
            return path == ConversionPath::Avx512;
        default:
            return path != ConversionPath::Avx2 && path != ConversionPath::Avx512;
    }
}

std::string FamilyName(Family family) {
    return family == Family::Avx2 ? "Avx2" : family == Family::Avx512 ? "Avx512" : "Portable";
}

#define IMBRICA_SKIP_FAMILY_WITHOUT_AVX2(family)                                         \
    if ((family) == Family::Avx2 && !Avx2Available()) {                                  \
        GTEST_SKIP() << "this processor has no AVX2: the AVX2 kernels are untested";     \
    }                                                                                    \
    if ((family) == Family::Avx512 && !Avx512Available()) {                              \
        GTEST_SKIP() << "this processor has no AVX-512: the AVX-512 kernel is untested"; \
    }

class AllColoursTest : public ::testing::TestWithParam<Family> {
protected:
    static void SetUpTestSuite() {
        frame = new std::vector<uint8_t>(size_t(3 * (kAllColours + kExtra)));
        std::vector<uint8_t>& f = *frame;
        for (int64_t i = 0; i < kAllColours + kExtra; ++i) {
            // The extra pixels repeat colours from all over the cube.
            const uint32_t colour = i < kAllColours ? uint32_t(i) : uint32_t(i * 2654435761u) >> 8;
            f[3 * i] = uint8_t(colour);
            f[3 * i + 1] = uint8_t(colour >> 8);
            f[3 * i + 2] = uint8_t(colour >> 16);
        }
        // The same pixels red-green-blue, as the module hands them over.
        rgbFrame = new std::vector<uint8_t>(f.size());
        for (size_t i = 0; i < f.size(); i += 3) {
            (*rgbFrame)[i] = f[i + 2];
            (*rgbFrame)[i + 1] = f[i + 1];
            (*rgbFrame)[i + 2] = f[i];
        }
        // The oracle: the scalar definitions, pixel by pixel.
        expected = new std::vector<std::vector<uint8_t>>(9);
        for (int slot = 0; slot < 9; ++slot) {
            std::vector<uint8_t>& e = (*expected)[slot];
            e.resize(size_t(kAllColours + kExtra));
            for (int64_t i = 0; i < kAllColours + kExtra; ++i) {
                e[i] = scalar::kPixelFunctions[slot](f[3 * i], f[3 * i + 1], f[3 * i + 2]);
            }
        }
    }
    static void TearDownTestSuite() {
        delete frame;
        delete rgbFrame;
        delete expected;
        frame = nullptr;
        rgbFrame = nullptr;
        expected = nullptr;
    }

    // The first differing pixel, or -1.
    static int64_t FirstMismatch(int slot, const uint8_t* stored) {
        const std::vector<uint8_t>& e = (*expected)[slot];
        for (size_t i = 0; i < e.size(); ++i) {
            if (stored[i] != e[i]) {
                return int64_t(i);
            }
        }
        return -1;
    }

    static void ExpectAllEqual(int slot, const std::vector<uint8_t>& stored, const char* what) {
        const int64_t i = FirstMismatch(slot, stored.data());
        if (i >= 0) {
            const uint8_t* p = frame->data() + 3 * i;
            ADD_FAILURE() << what << ", slot " << slot + 1 << ": R G B " << int(p[2]) << " "
                          << int(p[1]) << " " << int(p[0]) << " stores " << int(stored[i])
                          << ", the definition " << int((*expected)[slot][i]);
        }
    }

    static std::vector<uint8_t>* frame;
    static std::vector<uint8_t>* rgbFrame;
    static std::vector<std::vector<uint8_t>>* expected;
};

std::vector<uint8_t>* AllColoursTest::frame = nullptr;
std::vector<uint8_t>* AllColoursTest::rgbFrame = nullptr;
std::vector<std::vector<uint8_t>>* AllColoursTest::expected = nullptr;

// Each kernel on its own, over the whole frame in one run: the single-attribute kernels of the
// family, and its kernel for all nine with each store kind.
TEST_P(AllColoursTest, EveryKernelMatchesTheDefinition) {
    IMBRICA_SKIP_FAMILY_WITHOUT_AVX2(GetParam());
    struct KernelSet {
        const char* name;
        ConversionKernel (*kernel)(int);
        Family family;
    };
    const KernelSet sets[] = {{"portable", PortableKernel, Family::Portable},
                              {"AVX2", Avx2Kernel, Family::Avx2},
                              {"AVX2 alternatives", Avx2AlternativeKernel, Family::Avx2}};
    std::vector<uint8_t> stored(size_t(kAllColours + kExtra));
    for (const KernelSet& set : sets) {
        if (set.family != GetParam()) {
            continue;
        }
        for (int slot = 0; slot < 9; ++slot) {
            const ConversionKernel kernel = set.kernel(slot);
            if (!kernel) {
                continue;
            }
            std::fill(stored.begin(), stored.end(), 0xA5);
            kernel(frame->data(), stored.data(), kAllColours + kExtra);
            ExpectAllEqual(slot, stored, set.name);
        }
    }
    if (GetParam() == Family::Portable) {
        return;
    }
    // Planes 16-byte aligned, as streamed stores want them, and one of them not: that kernel
    // then stores plain.
    std::vector<std::vector<uint8_t>> planes(
        9, std::vector<uint8_t>(size_t(kAllColours + kExtra) + 16));
    for (const int misalignedPlane : {-1, 4}) {
        for (const StoreKind stores : {StoreKind::Plain, StoreKind::Streamed}) {
            const AllAttributesKernel kernel =
                GetParam() == Family::Avx2 ? Avx2AllAttributesKernel(ChannelOrder::Bgr, stores)
                                           : Avx512AllAttributesKernel(ChannelOrder::Bgr, stores);
            uint8_t* out[9];
            for (int slot = 0; slot < 9; ++slot) {
                std::fill(planes[slot].begin(), planes[slot].end(), 0xA5);
                uint8_t* base = planes[slot].data();
                out[slot] = base + (-reinterpret_cast<uintptr_t>(base) & 15) +
                            (slot == misalignedPlane ? 1 : 0);
            }
            kernel(frame->data(), out, kAllColours + kExtra);
            const std::string name =
                FamilyName(GetParam()) +
                (stores == StoreKind::Plain ? " all nine, plain" : " all nine, streamed") +
                (misalignedPlane >= 0 ? ", one plane misaligned" : "");
            for (int slot = 0; slot < 9; ++slot) {
                ExpectAllEqual(slot,
                               std::vector<uint8_t>(out[slot], out[slot] + kAllColours + kExtra),
                               name.c_str());
            }
        }
    }
}

// The conversions as the window runs them: blocks, threads and the chosen kernels.
TEST_P(AllColoursTest, EveryPathAndThreadCountMatchesTheDefinition) {
    IMBRICA_SKIP_FAMILY_WITHOUT_AVX2(GetParam());
    for (const PathCase& c : AllPathCases()) {
        if (c.path == ConversionPath::Plain || !InFamily(c.path, GetParam())) {
            continue;
        }
        ScopedConversionSettings settings(c.path, c.threads);
        for (int slot = 0; slot < 9; ++slot) {
            ExpectAllEqual(slot, Convert(slot + 1, frame->data(), int32_t(kAllColours + kExtra)),
                           c.name);
        }
    }
}

// All nine at once, as Create table computes them (blue-green-red) and as the module does
// (red-green-blue): one pass over the frame per path, thread count, byte order and store kind,
// each block reported once, in order, from the calling thread. The frame is large enough for
// the measured store kind to time both kinds on alternate blocks.
TEST_P(AllColoursTest, AllNineInOnePassMatchTheDefinition) {
    IMBRICA_SKIP_FAMILY_WITHOUT_AVX2(GetParam());
    const int64_t pixels = kAllColours + kExtra;
    std::vector<std::vector<uint8_t>> stored(9, std::vector<uint8_t>(size_t(pixels)));
    const struct {
        const char* name;
        StoreSetting setting;
    } storeCases[] = {{"plain stores", StoreSetting::Plain},
                      {"streamed stores", StoreSetting::Streamed},
                      {"measured stores", StoreSetting::Measured}};
    for (const ChannelOrder order : {ChannelOrder::Bgr, ChannelOrder::Rgb}) {
        const uint8_t* input = order == ChannelOrder::Bgr ? frame->data() : rgbFrame->data();
        for (const PathCase& c : AllPathCases()) {
            if (!InFamily(c.path, GetParam())) {
                continue;
            }
            ScopedConversionSettings settings(c.path, c.threads);
            for (const auto& stores : storeCases) {
                ForgetStoreDecisions();
                SetConversionStores(stores.setting);
                const std::string name = std::string(c.name) +
                                         (order == ChannelOrder::Bgr ? ", BGR, " : ", RGB, ") +
                                         stores.name;
                uint8_t* planes[9];
                for (int slot = 0; slot < 9; ++slot) {
                    std::fill(stored[slot].begin(), stored[slot].end(), 0xA5);
                    planes[slot] = stored[slot].data();
                }
                int64_t reported = 0;
                bool inOrder = true;
                RunAllConversions(
                    input, planes, int32_t(pixels),
                    [&](int64_t block) {
                        inOrder = inOrder && block == reported;
                        ++reported;
                    },
                    order);
                SetConversionStores(StoreSetting::Measured);
                EXPECT_TRUE(inOrder) << name;
                EXPECT_EQ(reported, ProgressBlockCount(int32_t(pixels))) << name;
                for (int slot = 0; slot < 9; ++slot) {
                    ExpectAllEqual(slot, stored[slot], name.c_str());
                }
            }
        }
    }
}

// Small frames of random colours around the SIMD width and the block size, every path.
INSTANTIATE_TEST_SUITE_P(Families, AllColoursTest,
                         ::testing::Values(Family::Portable, Family::Avx2, Family::Avx512),
                         [](const auto& info) { return FamilyName(info.param); });

class FrameSizeTest : public ::testing::TestWithParam<std::tuple<int32_t, Family>> {};

TEST_P(FrameSizeTest, EveryPathMatchesThePlainLoop) {
    const auto [pixels, family] = GetParam();
    IMBRICA_SKIP_FAMILY_WITHOUT_AVX2(family);
    std::mt19937 random(uint32_t(pixels) * 7919u + 1);
    std::vector<uint8_t> frame(size_t(3) * pixels);
    for (uint8_t& byte : frame) {
        // Mostly random, with runs of equal channels so that ties and greys occur.
        byte = uint8_t(random() % 4 == 0 ? 128 : random());
    }
    for (int slot = 1; slot <= 9; ++slot) {
        std::vector<uint8_t> expected(static_cast<size_t>(pixels));
        scalar::ConvertPlain(scalar::kPixelFunctions[slot - 1], frame.data(), expected.data(),
                             pixels);
        for (const PathCase& c : AllPathCases()) {
            if (!InFamily(c.path, family)) {
                continue;
            }
            ScopedConversionSettings settings(c.path, c.threads);
            EXPECT_EQ(Convert(slot, frame.data(), pixels), expected)
                << c.name << ", slot " << slot << ", " << pixels << " pixels";
        }
    }
}

// The same frames through Create table, which makes all nine in one pass, and with a few slots
// picked, as a table of a few rows makes them: the others stay without a plane, and the picked
// ones hold the same bytes.
TEST_P(FrameSizeTest, CreateTableMatchesThePlainLoop) {
    const auto [pixels, family] = GetParam();
    IMBRICA_SKIP_FAMILY_WITHOUT_AVX2(family);
    std::mt19937 random(uint32_t(pixels) * 104729u + 3);
    std::vector<uint8_t> frame(size_t(3) * pixels);
    for (uint8_t& byte : frame) {
        byte = uint8_t(random() % 4 == 0 ? 200 : random());
    }
    std::array<bool, kAttributeSlotCount> all;
    all.fill(true);
    // The three hues (settled by the exact kernels) and one from the tables.
    const std::array<bool, kAttributeSlotCount> some{true,  false, false, true, false,
                                                     false, true,  true,  false};
    for (const PathCase& c : AllPathCases()) {
        if (!InFamily(c.path, family)) {
            continue;
        }
        ScopedConversionSettings settings(c.path, c.threads);
        for (const auto& wanted : {all, some}) {
            AttributeSlots slots;
            FakeUserServices services;
            CreateAttributeImages(frame.data(), pixels, 1, wanted, slots, nullptr, services);
            for (int slot = 1; slot <= 9; ++slot) {
                if (!wanted[size_t(slot - 1)]) {
                    EXPECT_EQ(slots[slot - 1].GetData(), nullptr) << c.name << ", slot " << slot;
                    continue;
                }
                std::vector<uint8_t> expected(static_cast<size_t>(pixels));
                scalar::ConvertPlain(scalar::kPixelFunctions[slot - 1], frame.data(),
                                     expected.data(), pixels);
                ASSERT_EQ(slots[slot - 1].PixelCount(), pixels);
                EXPECT_EQ(std::vector<uint8_t>(slots[slot - 1].GetData(),
                                               slots[slot - 1].GetData() + pixels),
                          expected)
                    << c.name << ", slot " << slot << ", " << pixels << " pixels";
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, FrameSizeTest,
    ::testing::Combine(::testing::Values(1, 7, 8, 9, 23, 16383, 16384, 16385, 3 * 16384 + 5),
                       ::testing::Values(Family::Portable, Family::Avx2, Family::Avx512)),
    [](const auto& info) {
        return std::to_string(std::get<0>(info.param)) + "_" + FamilyName(std::get<1>(info.param));
    });

}  // namespace
}  // namespace imbrica::test
