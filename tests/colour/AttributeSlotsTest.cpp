// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "colour/AttributeMemory.h"
#include "colour/PlaneRecycler.h"
#include "tests/colour/ColourTestSupport.h"

namespace imbrica::test {
namespace {

// Checks the nine attribute images from their texts and stored bytes down to the memory behind
// them. CreateAttributeImages fills an AttributeSlots array, and the slot numbers it reports run
// from 1 to 9 while the arrays count from 0. Failures arrive through FakeUserServices as a
// recorded message together with a ProgramEnded exception, which the tests catch in place of a
// real exit. Freed planes are kept beyond the life of an image, so the reuse test first empties
// that store. The test that really runs out of memory does so in a child process, because its
// address space cap must not reach the other tests.
TEST(AttributeSlotsTest, CaptionsAndStatusTextsAsStored) {
    const char* captions[] = {"HSV model - Hue", "HSV model - Saturation", "HSV model - Intensity",
                              "HSL model - Hue", "HSL model - Saturation", "HSL model - Lightness",
                              "HSV model - Hue", "HSV model - Saturation", "HSV model - Value"};
    const char* statusTexts[] = {"Generating hsi model, Hue attribute..",
                                 "Generating hsi model, Saturation attribute..",
                                 "Generating hsi model, Intensity attribute..",
                                 "Generating hsl model, Hue attribute..",
                                 "Generating hsl model, Saturation attribute..",
                                 "Generating hsl model, Lightness attribute..",
                                 "Generating hsv model, Hue attribute..",
                                 "Generating hsv model, Saturation attribute..",
                                 "Generating hsv model, Value attribute.."};
    // The colours are given as red, green, blue. In slot 3 the first stores (200 + 100 + 50) / 3 =
    // 116 and pure blue stores 255 / 3 = 85. The grey 33 is stored as 33 there but as 32 in slots
    // 6 and 9, so the bytes below must not be tidied to match.
    const std::vector<uint8_t> frame = FrameOf({{200, 100, 50}, {0, 0, 255}, {33, 33, 33}});
    // The three pixels' worked examples, slot by slot.
    const uint8_t stored[9][3] = {{13, 169, 0},  {145, 255, 0},  {116, 85, 33},
                                  {17, 204, 32}, {153, 255, 32}, {125, 127, 32},
                                  {14, 170, 32}, {191, 255, 0},  {200, 255, 32}};
    AttributeSlots slots;
    FakeUserServices services;
    std::vector<int> done;
    CreateAttributeImages(frame.data(), 3, 1, slots, nullptr, services,
                          [&](int slot) { done.push_back(slot); });
    EXPECT_EQ(done, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(kAttributeSlotInfo[i].caption, std::string(captions[i]));
        EXPECT_EQ(kAttributeSlotInfo[i].statusText, std::string(statusTexts[i]));
        EXPECT_EQ(slots[i].Caption(), captions[i]);
        EXPECT_EQ(slots[i].PixelCount(), 3);
        // Fatal, because the next check does pointer arithmetic on the plane and reads from it.
        ASSERT_NE(slots[i].GetData(), nullptr);
        EXPECT_EQ(std::vector<uint8_t>(slots[i].GetData(), slots[i].GetData() + 3),
                  std::vector<uint8_t>(stored[i], stored[i] + 3))
            << "slot " << i + 1;
    }
}

TEST(AttributeSlotsTest, RunningAgainRecomputesAtTheNewSize) {
    AttributeSlots slots;
    FakeUserServices services;
    // Three channels for each of 3 x 2 pixels. The second run reuses the same slots with one
    // pixel, so a count of 6 left over from this run would be caught.
    const std::vector<uint8_t> big(3 * 6, 9);
    CreateAttributeImages(big.data(), 3, 2, slots, nullptr, services);
    const std::vector<uint8_t> small = FrameOf({{255, 255, 255}});
    CreateAttributeImages(small.data(), 1, 1, slots, nullptr, services);
    for (const CAttributeImage& slot : slots) {
        EXPECT_EQ(slot.PixelCount(), 1);
    }
    // White has intensity (255 + 255 + 255) / 3 = 255, whereas a plane left from the first run
    // would hold 9.
    EXPECT_EQ(slots[2].GetData()[0], 255);
}

struct NameCase {
    const char* name;
    int slot;
};

class SlotNameTest : public ::testing::TestWithParam<NameCase> {};

TEST_P(SlotNameTest, NamesAndDigits) {
    EXPECT_EQ(AttributeSlotFromName(GetParam().name), GetParam().slot);
}

INSTANTIATE_TEST_SUITE_P(Names, SlotNameTest,
                         ::testing::Values(NameCase{"1", 1}, NameCase{"9", 9}, NameCase{"0", 0},
                                           NameCase{"10", 0}, NameCase{"", 0},
                                           NameCase{"hsi-hue", 1}, NameCase{"hsi-saturation", 2},
                                           NameCase{"intensity", 3}, NameCase{"hsl-hue", 4},
                                           NameCase{"hsl-saturation", 5}, NameCase{"lightness", 6},
                                           NameCase{"hsv-hue", 7}, NameCase{"hsv-saturation", 8},
                                           NameCase{"value", 9}, NameCase{"Value", 0},
                                           NameCase{"hue", 0}, NameCase{" 3", 0}, NameCase{"03", 3},
                                           NameCase{"009", 9}, NameCase{"00", 0},
                                           NameCase{"010", 0}, NameCase{"0x3", 0}),
                         [](const auto& info) {
                             std::string n;
                             for (char ch : std::string(info.param.name)) {
                                 n += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
                             }
                             return "n" + n + "_" + std::to_string(info.index);
                         });

// After FreeData the count is still 4 while the pointer is null, so whether an image holds data
// must be read from GetData, not from PixelCount.
TEST(AttributeImageTest, FreshAndFreedImages) {
    CAttributeImage image;
    EXPECT_EQ(image.GetData(), nullptr);
    EXPECT_EQ(image.PixelCount(), 0);
    FakeUserServices services;
    image.AllocateData(4, services);
    EXPECT_NE(image.GetData(), nullptr);
    image.FreeData();
    EXPECT_EQ(image.GetData(), nullptr);
    EXPECT_EQ(image.PixelCount(), 4);  // the count stays
    // Nothing to fill without data: no crash, nothing reported.
    const std::vector<uint8_t> frame(12, 1);
    image.ComputeHsiHue(frame.data(), nullptr);
    EXPECT_EQ(image.GetData(), nullptr);
}

// Planes of photographs are large enough to be kept when freed: the next images of the same
// size take them (each by one image), a new plane of that size in an image is its old one,
// and images beyond the kept planes get fresh ones.
TEST(AttributeImageTest, FreedPlanesOfTheSameSizeAreReused) {
    constexpr int32_t kPixels = 4000 * 3000;
    FakeUserServices services;
    // Drops planes kept by earlier tests in this process; otherwise c, d or e could receive one of
    // those and the address comparisons would fail.
    ReleaseKeptPlanes();
    // A set, since which of the two planes goes to which new image is left open.
    std::set<const uint8_t*> freed;
    {
        CAttributeImage a;
        CAttributeImage b;
        a.AllocateData(kPixels, services);
        b.AllocateData(kPixels, services);
        freed = {a.GetData(), b.GetData()};
        const uint8_t* own = a.GetData();
        a.AllocateData(kPixels, services);
        EXPECT_EQ(a.GetData(), own);
    }
    CAttributeImage c;
    CAttributeImage d;
    CAttributeImage e;
    c.AllocateData(kPixels, services);
    d.AllocateData(kPixels, services);
    e.AllocateData(kPixels, services);
    // Equality with the two-element set also proves that c and d do not share a plane.
    EXPECT_EQ((std::set<const uint8_t*>{c.GetData(), d.GetData()}), freed);
    EXPECT_EQ(freed.count(e.GetData()), 0u);
    // Every byte is the image's own: a conversion fills it whatever the block held before.
    const std::vector<uint8_t> frame(size_t(kPixels) * 3, 200);
    // The value of a grey pixel 200 is 200, so counting that byte over all 12,000,000 pixels shows
    // that none was left unwritten.
    c.ComputeHsvValue(frame.data(), nullptr);
    EXPECT_EQ(std::count(c.GetData(), c.GetData() + kPixels, 200), kPixels);
    ReleaseKeptPlanes();
}

// The nine planes of Create table are written side by side: no two may start at the same offset
// within a page, whether fresh or reused, on a frame of a photograph's size and on a tiny one.
TEST(AttributeImageTest, TheNinePlanesStartAtNineOffsetsWithinAPage) {
    FakeUserServices services;
    ReleaseKeptPlanes();
    for (int32_t width : {4000, 4000, 3}) {
        const int32_t height = width == 3 ? 1 : 3000;
        const std::vector<uint8_t> frame(size_t(width) * height * 3, 77);
        AttributeSlots slots;
        CreateAttributeImages(frame.data(), width, height, slots, nullptr, services);
        std::set<uintptr_t> offsets;
        for (const CAttributeImage& slot : slots) {
            offsets.insert(reinterpret_cast<uintptr_t>(slot.GetData()) % 4096);
            EXPECT_EQ(slot.GetData()[width * height - 1], slot.GetData()[0]);
        }
        EXPECT_EQ(offsets.size(), 9u) << width << " x " << height;
    }
    ReleaseKeptPlanes();
}

// Every way to attribute images refuses a frame of 2^31 pixels or more before it reads a pixel
// or allocates a plane (the one pixel here stands for the whole frame), rather than wrapping its
// 32-bit pixel count.
TEST(AttributeImageTest, FrameTooLargeForAnImageEndsTheProgram) {
    const uint8_t pixel[3] = {0, 0, 0};
    const std::pair<int32_t, int32_t> sizes[] = {{65536, 65536}, {65536, 32768}};
    for (const auto& [width, height] : sizes) {
        for (int entry = 0; entry < 3; ++entry) {
            AttributeSlots slots;
            FakeUserServices services;
            uint8_t* planes[kAttributeSlotCount] = {};
            try {
                if (entry == 0) {
                    CreateAttributeImages(pixel, width, height, slots, nullptr, services);
                } else if (entry == 1) {
                    std::array<bool, kAttributeSlotCount> one{};
                    one[2] = true;
                    ComputeAttributeSlots(pixel, width, height, one, slots, services);
                } else {
                    ComputeAttributePlanes(pixel, width, height, planes, services);
                }
                FAIL() << "the program went on, entry " << entry;
            } catch (const ProgramEnded& ended) {
                EXPECT_EQ(ended.exitCode, 1);
            }
            ASSERT_EQ(services.messages.size(), 1u) << entry;
            EXPECT_EQ(services.messages[0].text, "Low memory!");
            EXPECT_EQ(services.messages[0].title, "Fatal error");
            EXPECT_TRUE(services.messages[0].owned);
        }
    }
}

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif
#else
constexpr bool kAddressSanitizer = false;
#endif

// Run in a child process: with the address space capped, a 2 GB plane cannot be had. Exits
// with 42 when the failure showed "Low memory!" titled "Fatal error" and ended with code 1.
[[noreturn]] void AllocateBeyondTheCap() {
    // 1 GiB as both soft and hard limit. An unprivileged process cannot raise a hard limit again,
    // hence the child process.
    const rlimit cap{size_t(1) << 30, size_t(1) << 30};
    setrlimit(RLIMIT_AS, &cap);
    FakeUserServices services;
    CAttributeImage image;
    // 3 remains if the allocation returns normally; 4 means the program ended but with another
    // message or exit code.
    int code = 3;
    try {
        // The largest int32_t, so the count itself is valid and it is the allocation that fails.
        image.AllocateData(0x7FFFFFFF, services);
    } catch (const ProgramEnded& ended) {
        const bool shown = services.messages.size() == 1 &&
                           services.messages[0].text == "Low memory!" &&
                           services.messages[0].title == "Fatal error";
        code = shown && ended.exitCode == 1 ? 42 : 4;
    }
    // Leaves at once with the code, without running destructors or exit handlers in the child.
    _exit(code);
}

TEST(AttributeImageDeathTest, AllocationFailureShowsLowMemoryAndEndsWithOne) {
    if (kAddressSanitizer) {
        GTEST_SKIP() << "the address sanitizer needs more address space than the cap allows";
    }
    // In this style the child starts the test binary afresh and runs only this test, so threads
    // started by earlier tests cannot disturb it.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(AllocateBeyondTheCap(), ::testing::ExitedWithCode(42), "");
}

}  // namespace
}  // namespace imbrica::test
