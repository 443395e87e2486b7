// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "frame/FrameSource.h"
#include "support/FakeUserServices.h"
#include "support/RunCli.h"

// Loads real files through the FFmpeg detector: every format and oddity the loader must take,
// with the size it must report and pixels whose colour is known from how the fixture was made
// (scripts/make-fixtures.sh).

namespace imbrica::test {
namespace {

std::string Fixture(const std::string& name) {
    return std::string(IMBRICA_TEST_DATA) + "/" + name;
}

struct Bgr {
    int b, g, r;
};
constexpr Bgr kWhite{255, 255, 255}, kRed{0, 0, 255}, kGreen{0, 255, 0}, kBlue{255, 0, 0},
    kBlack{0, 0, 0};

struct PixelCheck {
    int32_t x, y;  // y counted from the top
    Bgr colour;
};

struct LoadCase {
    const char* file;
    int32_t width, height;
    int tolerance;  // largest difference of one channel; 0 for lossless formats
    std::vector<PixelCheck> pixels;
};

// The 5 x 3 pattern: a white pixel at the top left, a red top row, a green middle row, a blue
// bottom row ending in black. A flipped, mirrored or channel-swapped load fails one of these.
const std::vector<PixelCheck> kPattern5x3 = {{0, 0, kWhite}, {1, 0, kRed},  {4, 0, kRed},
                                             {2, 1, kGreen}, {0, 2, kBlue}, {3, 2, kBlue},
                                             {4, 2, kBlack}};
// 32 x 32 stills: the top half red, the bottom half blue.
const std::vector<PixelCheck> kRedOverBlue = {
    {16, 2, kRed}, {2, 13, kRed}, {16, 29, kBlue}, {29, 18, kBlue}};
// Clips: the first frames red (later ones blue, which only a wrong frame would show).
const std::vector<PixelCheck> kRedFrame32x24 = {{16, 12, kRed}, {1, 1, kRed}, {30, 22, kRed}};

void PrintTo(const LoadCase& c, std::ostream* os) {
    *os << c.file;
}

class MediaLoadTest : public ::testing::TestWithParam<LoadCase> {};

TEST_P(MediaLoadTest, LoadsTheFirstPictureAtItsSize) {
    const LoadCase& c = GetParam();
    FakeUserServices services;
    CFrameSource source(services);
    ASSERT_EQ(source.Load(Fixture(c.file)), 1) << ::testing::PrintToString(services.Texts());
    EXPECT_TRUE(services.messages.empty());
    ASSERT_EQ(source.Width(), c.width);
    ASSERT_EQ(source.Height(), c.height);
    for (const PixelCheck& check : c.pixels) {
        const uint8_t* p = source.Pixels() + 3 * (size_t(check.y) * c.width + check.x);
        const Bgr got{p[0], p[1], p[2]};
        EXPECT_NEAR(got.b, check.colour.b, c.tolerance) << "blue at " << check.x << "," << check.y;
        EXPECT_NEAR(got.g, check.colour.g, c.tolerance) << "green at " << check.x << "," << check.y;
        EXPECT_NEAR(got.r, check.colour.r, c.tolerance) << "red at " << check.x << "," << check.y;
    }
}

constexpr int kJpeg = 24;  // JPEG of flat colour at quality 95
constexpr int kClip = 40;  // first frames of lossy clips, 4:2:0 chroma at 32 x 24

INSTANTIATE_TEST_SUITE_P(
    Formats, MediaLoadTest,
    ::testing::Values(
        LoadCase{"bmp_24bit_5x3.bmp", 5, 3, 0, kPattern5x3},
        LoadCase{"bmp_32bit_5x3.bmp", 5, 3, 0, kPattern5x3},
        LoadCase{"bmp_8bit_palette_5x3.bmp", 5, 3, 0, kPattern5x3},
        LoadCase{"bmp_top_down_5x3.bmp", 5, 3, 0, kPattern5x3},
        LoadCase{"png_5x3.png", 5, 3, 0, kPattern5x3},
        LoadCase{"ppm_5x3.ppm", 5, 3, 0, kPattern5x3},
        LoadCase{"name with spaces 5x3.png", 5, 3, 0, kPattern5x3},
        LoadCase{"ünïcödé 名前 5x3.png", 5, 3, 0, kPattern5x3},
        LoadCase{"one_pixel_1x1.png", 1, 1, 0, {{0, 0, {0x56, 0x34, 0x12}}}},
        LoadCase{"red_top_row_4001x2999.png",
                 4001,
                 2999,
                 0,
                 {{0, 0, kRed},
                  {4000, 0, kRed},
                  {0, 1, {128, 128, 128}},
                  {4000, 2998, {128, 128, 128}}}},
        LoadCase{"jpeg_baseline_red_over_blue_32x32.jpg", 32, 32, kJpeg, kRedOverBlue},
        LoadCase{"jpeg_progressive_red_over_blue_32x32.jpg", 32, 32, kJpeg, kRedOverBlue},
        LoadCase{"jpeg_cmyk_red_over_blue_32x32.jpg", 32, 32, kJpeg, kRedOverBlue},
        LoadCase{"jpeg_greyscale_light_over_dark_32x32.jpg",
                 32,
                 32,
                 4,
                 {{16, 2, {200, 200, 200}}, {16, 29, {50, 50, 50}}}},
        LoadCase{"avi_first_frame_red_32x24.avi", 32, 24, kClip, kRedFrame32x24},
        LoadCase{"quicktime_first_frame_red_32x24.mov", 32, 24, kClip, kRedFrame32x24},
        LoadCase{"quicktime_first_frame_red_32x24.qt", 32, 24, kClip, kRedFrame32x24},
        LoadCase{"program_stream_first_frame_red_32x24.mpg", 32, 24, kClip, kRedFrame32x24},
        LoadCase{"program_stream_first_frame_red_32x24.mpeg", 32, 24, kClip, kRedFrame32x24},
        LoadCase{"elementary_first_frame_red_32x24.m1v", 32, 24, kClip, kRedFrame32x24},
        LoadCase{"elementary_single_frame_red_32x24.mpg", 32, 24, kClip, kRedFrame32x24},
        LoadCase{"start_time_10s_first_frame_red_32x24.mov", 32, 24, kClip, kRedFrame32x24}));

// Files with no picture in stream 0 load nothing and say nothing.
class MediaLoadNoPictureTest : public ::testing::TestWithParam<const char*> {};

TEST_P(MediaLoadNoPictureTest, SaysNotAPictureWithoutAMessage) {
    FakeUserServices services;
    CFrameSource source(services);
    EXPECT_EQ(source.LoadPicture(Fixture(GetParam())).code, StatusCode::NotAPicture);
    EXPECT_TRUE(services.messages.empty()) << ::testing::PrintToString(services.Texts());
    EXPECT_FALSE(source.HasFrame());
}

INSTANTIATE_TEST_SUITE_P(AudioStreamZero, MediaLoadNoPictureTest,
                         ::testing::Values("audio_first_stream.mkv", "audio_only.wav"));

TEST(MediaLoad, LoadingASecondFileReplacesTheFirst) {
    FakeUserServices services;
    CFrameSource source(services);
    ASSERT_EQ(source.Load(Fixture("png_5x3.png")), 1);
    ASSERT_EQ(source.Load(Fixture("avi_first_frame_red_32x24.avi")), 1);
    EXPECT_EQ(source.Width(), 32);
    EXPECT_EQ(source.Height(), 24);
    ASSERT_EQ(source.Load(Fixture("one_pixel_1x1.png")), 1);
    EXPECT_EQ(source.Width(), 1);
    EXPECT_TRUE(services.messages.empty());
}

}  // namespace
}  // namespace imbrica::test
