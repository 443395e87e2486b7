// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "frame/FrameSource.h"
#include "support/FakeUserServices.h"
#include "support/HeifWriter.h"
#include "support/RunCli.h"

// Loads the fixtures of tests/data/upright (made by its make_fixtures.py) and compares each
// frame, byte for byte, with NAME.expected.ppm: the picture as independent tools show it
// (Pillow's exif_transpose, the ffmpeg command line). The stored picture is 32 x 24 pixels of
// twelve differently coloured 8 x 8 blocks, so any turn or mirror that is wrong shows.

namespace imbrica::test {
namespace {

std::string Upright(const std::string& name) {
    return std::string(IMBRICA_TEST_DATA) + "/upright/" + name;
}

struct Picture {
    int32_t width = 0, height = 0;
    std::vector<uint8_t> bgr;  // top row first, as a frame
};

// A binary PPM ("P6 W H 255", one whitespace, the rows) as a frame of blue, green, red.
Picture ReadPpm(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    int maxValue = 0;
    Picture p;
    in >> magic >> p.width >> p.height >> maxValue;
    in.get();
    std::vector<uint8_t> rgb((std::istreambuf_iterator<char>(in)), {});
    if (magic != "P6" || maxValue != 255 || rgb.size() != size_t(p.width) * p.height * 3) {
        ADD_FAILURE() << path << " is no 8-bit binary PPM";
        return {};
    }
    p.bgr.resize(rgb.size());
    for (size_t i = 0; i < rgb.size(); i += 3) {
        p.bgr[i] = rgb[i + 2];
        p.bgr[i + 1] = rgb[i + 1];
        p.bgr[i + 2] = rgb[i];
    }
    return p;
}

Picture FrameOf(const CFrameSource& source) {
    Picture p{source.Width(), source.Height(), {}};
    p.bgr.assign(source.Pixels(), source.Pixels() + size_t(p.width) * p.height * 3);
    return p;
}

// Equal sizes, and no channel further apart than tolerance.
void ExpectPicture(const Picture& got, const Picture& expected, int tolerance) {
    ASSERT_EQ(got.width, expected.width);
    ASSERT_EQ(got.height, expected.height);
    int worst = 0;
    size_t at = 0;
    for (size_t i = 0; i < got.bgr.size(); ++i) {
        const int d = std::abs(int(got.bgr[i]) - int(expected.bgr[i]));
        if (d > worst) {
            worst = d;
            at = i;
        }
    }
    EXPECT_LE(worst, tolerance) << "pixel " << (at / 3) % size_t(got.width) << ","
                                << at / 3 / size_t(got.width) << " channel " << at % 3;
}

struct UprightCase {
    const char* file;
    // Largest difference of one channel: 0 but where the reference tool rounds otherwise
    // (16-bit samples v x 257 + 128 round up there and truncate in the reference).
    int tolerance;
};

void PrintTo(const UprightCase& c, std::ostream* os) {
    *os << c.file;
}

class UprightLoadTest : public ::testing::TestWithParam<UprightCase> {};

TEST_P(UprightLoadTest, FrameIsThePictureAsViewersShowIt) {
    FakeUserServices services;
    CFrameSource source(services);
    ASSERT_EQ(source.Load(Upright(GetParam().file)), 1)
        << ::testing::PrintToString(services.Texts());
    EXPECT_TRUE(services.messages.empty());
    const Picture expected = ReadPpm(Upright(std::string(GetParam().file) + ".expected.ppm"));
    ExpectPicture(FrameOf(source), expected, GetParam().tolerance);
}

INSTANTIATE_TEST_SUITE_P(
    Fixtures, UprightLoadTest,
    ::testing::Values(
        // EXIF orientations 1 to 8: as stored, mirrored, turned 180, flipped, transposed,
        // turned 90 clockwise, transversed, turned 90 counter-clockwise.
        UprightCase{"exif_orientation_1_32x24.jpg", 0},
        UprightCase{"exif_orientation_2_32x24.jpg", 0},
        UprightCase{"exif_orientation_3_32x24.jpg", 0},
        UprightCase{"exif_orientation_4_32x24.jpg", 0},
        UprightCase{"exif_orientation_5_32x24.jpg", 0},
        UprightCase{"exif_orientation_6_32x24.jpg", 0},
        UprightCase{"exif_orientation_7_32x24.jpg", 0},
        UprightCase{"exif_orientation_8_32x24.jpg", 0},
        // Display matrices of MP4 tracks.
        UprightCase{"display_matrix_rotate_90_32x24.mp4", 0},
        UprightCase{"display_matrix_rotate_180_32x24.mp4", 0},
        UprightCase{"display_matrix_rotate_270_32x24.mp4", 0},
        UprightCase{"display_matrix_mirror_32x24.mp4", 0},
        // The formats of today's cameras, phones and editors.
        UprightCase{"png_16bit_32x24.png", 1}, UprightCase{"png_palette_32x24.png", 0},
        UprightCase{"png_alpha_32x24.png", 0}, UprightCase{"tiff_8bit_32x24.tif", 0},
        UprightCase{"tiff_16bit_32x24.tif", 1}, UprightCase{"webp_lossless_32x24.webp", 0},
        UprightCase{"gif_32x24.gif", 0}, UprightCase{"matroska_ffv1_32x24.mkv", 0},
        UprightCase{"webm_vp9_32x24.webm", 0}));

// Loaded as stored, every orientation gives the stored picture, which orientation 1 is (the
// JPEG holds its flat colours within one level; the clips hold them exactly).
TEST(UprightLoadStoredTest, StoredOrientationIgnoresExifAndDisplayMatrix) {
    const Picture stored = ReadPpm(Upright("exif_orientation_1_32x24.jpg.expected.ppm"));
    for (const char* file :
         {"exif_orientation_6_32x24.jpg", "exif_orientation_7_32x24.jpg",
          "display_matrix_rotate_90_32x24.mp4", "display_matrix_mirror_32x24.mp4"}) {
        SCOPED_TRACE(file);
        FakeUserServices services;
        CFrameSource source(services);
        source.SetStoredOrientation(true);
        ASSERT_EQ(source.Load(Upright(file)), 1);
        ExpectPicture(FrameOf(source), stored, 1);
    }
}

// The turned frame is the frame: "x 2" doubles it as it stands, and "Reload Image" gives the
// turned picture back, not the stored one.
TEST(UprightLoadStoredTest, DoubleAndReloadFollowTheTurnedFrame) {
    FakeUserServices services;
    CFrameSource source(services);
    ASSERT_EQ(source.Load(Upright("exif_orientation_8_32x24.jpg")), 1);
    const Picture upright = FrameOf(source);
    ASSERT_EQ(upright.width, 24);
    ASSERT_TRUE(source.DoubleSize());
    EXPECT_EQ(source.Width(), 48);
    EXPECT_EQ(source.Height(), 64);
    // Pixel (x, y) of the doubled frame is pixel (x / 2, y / 2) of the turned one.
    const Picture doubled = FrameOf(source);
    for (int32_t y : {0, 17, 63}) {
        for (int32_t x : {0, 31, 47}) {
            for (int c = 0; c < 3; ++c) {
                EXPECT_EQ(doubled.bgr[3 * (size_t(y) * 48 + x) + c],
                          upright.bgr[3 * (size_t(y / 2) * 24 + x / 2) + c]);
            }
        }
    }
    source.Reload();
    ExpectPicture(FrameOf(source), upright, 0);
}

// A HEIC of the stored picture with libheif's rotation and mirror boxes for each EXIF
// orientation: applied as libheif applies them, the frame is the picture as that EXIF
// orientation shows it (the JPEGs' expected frames). The boxes are the picture's own, not an
// orientation laid over it: loaded as stored, it is the same frame.
class HeifTransformTest : public ::testing::TestWithParam<int> {};

TEST_P(HeifTransformTest, RotationAndMirrorBoxesTurnThePicture) {
    const int orientation = GetParam();
    const Picture stored = ReadPpm(Upright("exif_orientation_1_32x24.jpg.expected.ppm"));
    TempDir dir;
    const std::string path = dir.File("oriented.heic");
    const std::string error =
        WriteOrientedHeic(path, stored.width, stored.height, stored.bgr, orientation);
    if (error == "libheif has no HEVC encoder") {
        GTEST_SKIP() << error;
    }
    ASSERT_EQ(error, "");
    FakeUserServices services;
    CFrameSource source(services);
    ASSERT_EQ(source.Load(path), 1) << ::testing::PrintToString(services.Texts());
    // Each expected frame is a JPEG of its own, a few levels off the stored colours.
    constexpr int kTolerance = 6;
    ExpectPicture(FrameOf(source),
                  ReadPpm(Upright("exif_orientation_" + std::to_string(orientation) +
                                  "_32x24.jpg.expected.ppm")),
                  kTolerance);
    const Picture upright = FrameOf(source);
    source.SetStoredOrientation(true);
    ASSERT_EQ(source.Load(path), 1);
    ExpectPicture(FrameOf(source), upright, 0);
}

INSTANTIATE_TEST_SUITE_P(ExifOrientations, HeifTransformTest, ::testing::Range(1, 9));

}  // namespace
}  // namespace imbrica::test
