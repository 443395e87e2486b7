// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "frame/FrameAt.h"
#include "frame/FrameSource.h"
#include "frame/HeifInput.h"
#include "frame/MediaDetector.h"
#include "support/FakeUserServices.h"
#include "support/HeifBoxes.h"
#include "support/RunCli.h"

// HEIC and AVIF stills through the loader, each made here by heif-enc from a fixture and
// compared with the PNG heif-convert makes of the same file (the PNG loaded as any PNG is): the
// tools that come with libheif are the reference for how such a file is shown.

namespace imbrica::test {
namespace {

std::string Fixture(const std::string& name) {
    return std::string(IMBRICA_TEST_DATA) + "/" + name;
}

bool OnPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::stringstream folders(path ? path : "");
    for (std::string folder; std::getline(folders, folder, ':');) {
        if (!folder.empty() && access((folder + "/" + program).c_str(), X_OK) == 0) {
            return true;
        }
    }
    return false;
}

void WriteBytes(const std::string& path, const std::string& bytes) {
    FILE* out = std::fopen(path.c_str(), "wb");
    ASSERT_TRUE(out);
    ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), out), bytes.size());
    std::fclose(out);
}

struct Frame {
    int32_t width = 0, height = 0;
    std::vector<uint8_t> bgr;
};

// Loads through CFrameSource as every front end does; an empty frame when the load fails.
Frame Load(const std::string& path, std::vector<std::string>* messages = nullptr) {
    FakeUserServices services;
    CFrameSource source(services);
    Frame frame;
    if (source.Load(path) == 1) {
        frame = {source.Width(), source.Height(),
                 std::vector<uint8_t>(source.Pixels(), source.Pixels() + size_t(source.Width()) *
                                                                             source.Height() * 3)};
    }
    if (messages) {
        *messages = services.Texts();
    }
    return frame;
}

// heif-convert's sameness: equal sizes, at least 99% of the samples within one level of the
// reference and none more than 3 away; exact when asked.
void ExpectLikeReference(const Frame& got, const Frame& reference, bool exact) {
    ASSERT_GT(reference.width, 0) << "no reference";
    ASSERT_EQ(got.width, reference.width);
    ASSERT_EQ(got.height, reference.height);
    size_t beyondOne = 0;
    int worst = 0;
    for (size_t i = 0; i < got.bgr.size(); ++i) {
        const int d = std::abs(int(got.bgr[i]) - int(reference.bgr[i]));
        beyondOne += d > 1;
        worst = std::max(worst, d);
    }
    if (exact) {
        EXPECT_EQ(worst, 0);
    }
    EXPECT_LE(worst, 3);
    EXPECT_LE(beyondOne * 100, got.bgr.size()) << beyondOne << " samples more than 1 away";
}

class HeifLoadTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!OnPath("heif-enc") || !OnPath("heif-convert")) {
            GTEST_SKIP() << "heif-enc and heif-convert (Debian's libheif-examples) are needed to "
                            "make the HEIF fixtures";
        }
    }

    // heif-enc's output for the source with the options; fails the test when it makes none.
    std::string Encode(const std::string& name, const std::string& source,
                       const std::string& options) {
        std::vector<std::string> args = Words(options);
        args.insert(args.end(), {"-o", dir.File(name), source});
        const CliResult made = RunProgram("heif-enc", args);
        EXPECT_EQ(made.exitCode, 0) << made.err << made.out;
        return dir.File(name);
    }

    // The picture as heif-convert shows it, through its PNG.
    Frame Reference(const std::string& heif) {
        const std::string png = heif + ".reference.png";
        const CliResult converted = RunProgram("heif-convert", {heif, png});
        EXPECT_EQ(converted.exitCode, 0) << converted.err << converted.out;
        return Load(png);
    }

    TempDir dir;
};

struct HeifCase {
    const char* name;     // the file heif-enc writes; its extension picks HEIC or AVIF
    const char* source;   // a fixture
    const char* options;  // heif-enc's
    bool exact;           // lossless: the same as heif-convert's PNG, sample for sample
};

void PrintTo(const HeifCase& c, std::ostream* os) {
    *os << c.name;
}

class HeifReferenceTest : public HeifLoadTest, public ::testing::WithParamInterface<HeifCase> {};

TEST_P(HeifReferenceTest, LoadsAsHeifConvertShowsIt) {
    const HeifCase& c = GetParam();
    const std::string heif = Encode(c.name, Fixture(c.source), c.options);
    std::vector<std::string> messages;
    const Frame got = Load(heif, &messages);
    EXPECT_TRUE(messages.empty()) << ::testing::PrintToString(messages);
    ExpectLikeReference(got, Reference(heif), c.exact);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, HeifReferenceTest,
    ::testing::Values(
        // 4:2:0 chroma of an odd width, the common photo; BT.709 in limited range.
        HeifCase{"lossy_420.heic", "../../resources/sample.jpg", "-q 60", false},
        HeifCase{"lossy_709_limited.heic", "../../resources/sample.jpg",
                 "-q 60 --matrix_coefficients=1 --colour_primaries=1 --full_range_flag=0", false},
        HeifCase{"lossy.avif", "../../resources/sample.jpg", "-q 60 -p speed=8", false},
        // Deeper samples reduced to 8 bits as heif-convert's 16-bit PNG of them is.
        HeifCase{"ten_bit.heic", "upright/png_16bit_32x24.png", "-b 10 -q 80", true},
        HeifCase{"twelve_bit.avif", "upright/png_16bit_32x24.png", "-b 12 -q 80 -p speed=8", true},
        // Alpha is dropped, the colour kept as it stands.
        HeifCase{"alpha.heic", "upright/png_alpha_32x24.png", "-q 80", true}));

// A lossless file loads exactly as heif-convert shows it, whatever its odd size. It is its
// source within one level, not exactly: libheif 1.15's heif-enc writes no colour box for it,
// so its samples pass through the default Y'CbCr matrix and back.
TEST_F(HeifLoadTest, LosslessFileLoadsExactly) {
    for (const char* source : {"png_5x3.png", "upright/png_palette_32x24.png"}) {
        SCOPED_TRACE(source);
        const std::string heif =
            Encode("lossless.heic", Fixture(source), "-L -p chroma=444 --matrix_coefficients=0");
        const Frame got = Load(heif);
        ExpectLikeReference(got, Reference(heif), true);
        ExpectLikeReference(got, Load(Fixture(source)), false);
    }
}

// heif-enc keeps a JPEG's EXIF orientation (6: turn clockwise) and writes no rotation box:
// the file's own boxes say how it is shown, so it loads as stored, 32 x 24, as heif-convert
// shows it, and not turned as the JPEG itself loads.
TEST_F(HeifLoadTest, ExifOrientationIsNotAppliedOnTopOfTheTransforms) {
    const std::string heif =
        Encode("exif_6.heic", Fixture("upright/exif_orientation_6_32x24.jpg"), "-q 90");
    const std::string bytes = ReadFile(heif);
    ASSERT_NE(bytes.find("Exif"), std::string::npos) << "heif-enc dropped the EXIF block";
    ASSERT_EQ(bytes.find("irot"), std::string::npos) << "heif-enc wrote a rotation box";
    const Frame got = Load(heif);
    EXPECT_EQ(got.width, 32);
    EXPECT_EQ(got.height, 24);
    ExpectLikeReference(got, Reference(heif), false);
    EXPECT_EQ(Load(Fixture("upright/exif_orientation_6_32x24.jpg")).width, 24);
}

// The content decides, not the name: a HEIC named .jpg loads through libheif, a PNG named
// .heic through FFmpeg.
TEST_F(HeifLoadTest, ContentChoosesTheDecoder) {
    const std::string heif = Encode("photo.heic", Fixture("../../resources/sample.jpg"), "-q 60");
    const std::string misnamed = dir.File("photo_really_heic.jpg");
    ASSERT_EQ(std::rename(heif.c_str(), misnamed.c_str()), 0);
    EXPECT_TRUE(CHeifInput::IsHeifFile(misnamed));
    ExpectLikeReference(Load(misnamed), Reference(misnamed), false);

    const std::string png = dir.File("picture_really_png.heic");
    WriteBytes(png, ReadFile(Fixture("png_5x3.png")));
    EXPECT_FALSE(CHeifInput::IsHeifFile(png));
    ExpectLikeReference(Load(png), Load(Fixture("png_5x3.png")), true);
}

// A damaged file and one whose header declares a picture beyond the decoders' limit are
// refused with the loader's messages, and the frame loaded before stays.
TEST_F(HeifLoadTest, DamagedAndOversizedFilesAreRefused) {
    const std::string heif = Encode("photo.heic", Fixture("../../resources/sample.jpg"), "-q 60");
    const std::string bytes = ReadFile(heif);
    ASSERT_GT(bytes.size(), 1000u);

    const std::string truncated = dir.File("truncated.heic");
    WriteBytes(truncated, bytes.substr(0, bytes.size() / 2));

    // heif-enc writes an 'ispe' for the coded picture and one for the picture shown: both
    // made to state 60000 x 60000.
    const std::string huge = WithDeclaredSize(bytes, 60000, 60000);
    ASSERT_FALSE(huge.empty());
    const std::string oversized = dir.File("declaring_60000x60000.heic");
    WriteBytes(oversized, huge);

    struct Refusal {
        std::string file;
        std::string message;  // the whole message, or its start for a damaged file
        StatusCode code;
    };
    const Refusal refusals[] = {
        {truncated,
         "Couldn't load the file!\nThe picture in " + truncated +
             " is damaged: Invalid input: Unexpected end of file",
         StatusCode::Damaged},
        {oversized,
         "The picture is too large to load: 60000 x 60000 pixels. Pictures can be decoded while "
         "(width + 128) x (height + 128) stays below 268435456, the width rounded up to a "
         "multiple of 64.",
         StatusCode::Refused},
    };
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(r.file);
        FakeUserServices services;
        CFrameSource source(services);
        ASSERT_EQ(source.Load(Fixture("png_5x3.png")), 1);
        EXPECT_EQ(source.LoadPicture(r.file).code, r.code);
        ASSERT_EQ(services.messages.size(), 1u);
        if (r.code == StatusCode::Damaged) {
            EXPECT_EQ(services.Texts()[0].rfind(r.message, 0), 0u) << services.Texts()[0];
            EXPECT_EQ(services.Texts()[0].back(), '.');
        } else {
            EXPECT_EQ(services.Texts()[0], r.message);
        }
        EXPECT_EQ(source.Width(), 5);
        // The kept decoded picture is the earlier one too.
        ASSERT_TRUE(source.HasDecodedPicture());
        source.Reload();
        EXPECT_EQ(source.Width(), 5);
    }
    CHeifInput declared;
    ASSERT_TRUE(declared.Open(oversized));
    EXPECT_EQ(declared.ShownWidth(), 60000);
    EXPECT_EQ(declared.ShownHeight(), 60000);
}

// A header that declares a picture within the decoders' limit but beyond the memory left is
// refused by the memory check, from that size, before anything is decoded: decoding the small
// picture the file really holds would end in a size mismatch instead.
TEST_F(HeifLoadTest, DeclaredSizeBeyondTheMemoryIsRefusedBeforeDecoding) {
    if (BuiltWithAddressSanitizer()) {
        GTEST_SKIP() << "the address sanitizer's shadow memory does not fit under a cap";
    }
    const std::string heif = Encode("photo.heic", Fixture("../../resources/sample.jpg"), "-q 60");
    const std::string declared = dir.File("declaring_12000x12000.heic");
    const std::string huge = WithDeclaredSize(ReadFile(heif), 12000, 12000);
    ASSERT_FALSE(huge.empty());
    WriteBytes(declared, huge);
    const CliResult result =
        RunCli({"table", declared, dir.File("photo.tab")}, uint64_t{512} << 20);
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.err.rfind("imbrica-cli: This picture needs about ", 0), 0u) << result.err;
    EXPECT_NE(result.err.find(" is available."), std::string::npos) << result.err;
}

// A clean aperture crops the decoded picture: the frame is the part of the uncropped frame it
// names, sample for sample (lossless 4:4:4, so no chroma reaches across the crop's edge), as
// heif-convert shows it. libheif 1.15's encoder writes no 'clap', so one is added to its file.
TEST_F(HeifLoadTest, CleanApertureCropsThePicture) {
    const std::string heif = Encode("whole.heic", Fixture("upright/png_palette_32x24.png"),
                                    "-L -p chroma=444 --matrix_coefficients=0");
    const Frame whole = Load(heif);
    ASSERT_EQ(whole.width, 32);
    ASSERT_EQ(whole.height, 24);
    constexpr int32_t kWidth = 20, kHeight = 14, kLeft = 4, kTop = 6;
    const std::string clapped =
        WithCleanAperture(ReadFile(heif), 32, 24, kWidth, kHeight, kLeft, kTop);
    ASSERT_FALSE(clapped.empty()) << "heif-enc's file is not laid out as expected";
    const std::string cropped = dir.File("cropped.heic");
    WriteBytes(cropped, clapped);

    std::vector<std::string> messages;
    const Frame got = Load(cropped, &messages);
    EXPECT_TRUE(messages.empty()) << ::testing::PrintToString(messages);
    Frame part{kWidth, kHeight, {}};
    for (int32_t y = kTop; y < kTop + kHeight; ++y) {
        const auto row = whole.bgr.begin() + (size_t(y) * whole.width + kLeft) * 3;
        part.bgr.insert(part.bgr.end(), row, row + kWidth * 3);
    }
    ExpectLikeReference(got, part, true);
    ExpectLikeReference(got, Reference(cropped), true);
}

// An ICC profile is carried, not applied, as a JPEG's is: a HEIC whose source JPEG carries one
// loads as heif-convert shows it, and as the same picture without the profile loads.
TEST_F(HeifLoadTest, IccProfileIsNotApplied) {
    // A profile header alone (size, version 2.1, a display's RGB to XYZ, the 'acsp' mark, the
    // D50 illuminant libpng insists on, no tags), in the APP2 segment that carries a JPEG's
    // profile, right after its start marker.
    std::string profile(132, '\0');
    for (auto [at, text] : {std::pair{0, "\0\0\0\x84"},
                            {8, "\x02\x10\0\0"},
                            {12, "mntr"},
                            {16, "RGB "},
                            {20, "XYZ "},
                            {36, "acsp"},
                            {68, "\0\0\xf6\xd6"},
                            {72, "\0\x01\0\0"},
                            {76, "\0\0\xd3\x2d"}}) {
        profile.replace(size_t(at), 4, text, 4);
    }
    const std::string segment = std::string("ICC_PROFILE\0\x01\x01", 14) + profile;
    const size_t length = segment.size() + 2;
    const std::string plain = ReadFile(Fixture("../../resources/sample.jpg"));
    ASSERT_GT(plain.size(), 2u);
    const std::string withProfile = dir.File("with_profile.jpg");
    WriteBytes(withProfile, plain.substr(0, 2) + "\xff\xe2" + char(length >> 8) +
                                char(length & 0xff) + segment + plain.substr(2));

    const std::string heif = Encode("with_profile.heic", withProfile, "-q 60");
    ASSERT_NE(ReadFile(heif).find("prof"), std::string::npos) << "heif-enc dropped the profile";
    const std::string without =
        Encode("without_profile.heic", Fixture("../../resources/sample.jpg"), "-q 60");
    const Frame got = Load(heif);
    ExpectLikeReference(got, Reference(heif), false);
    ExpectLikeReference(got, Load(without), true);
    ExpectLikeReference(Load(withProfile), Load(Fixture("../../resources/sample.jpg")), true);
}

// A HEIF is one still for every reader of frames: loaded, counted and planned as a clip, and
// never handed to FFmpeg's demuxers, which take it for a broken QuickTime file.
TEST_F(HeifLoadTest, IsOneStillPicture) {
    const std::string heif = Encode("photo.heic", Fixture("../../resources/sample.jpg"), "-q 60");
    FakeUserServices services;
    CFrameSource source(services);
    ASSERT_EQ(source.Load(heif), 1);
    EXPECT_TRUE(source.IsStill());
    EXPECT_EQ(source.StatedFrameCount(), 1);
    EXPECT_EQ(CountFrames(heif), 1);
    EXPECT_EQ(CountFrames(heif, 0), 0);
    EXPECT_EQ(ClipPictureCount(heif), -1);
    EXPECT_EQ(LoadFrameAt(source, services, heif, 1).code, StatusCode::Refused);
    EXPECT_EQ(services.Texts().back(), "Frame 1 does not exist: a still picture has only frame 0.");
}

// The detector's bitmap is the loaded frame, bottom row first after its 40-byte header, and
// "Reload Image" builds the same frame again from the kept picture.
TEST_F(HeifLoadTest, BitmapAndReloadGiveTheLoadedFrame) {
    const std::string heif = Encode("photo.heic", Fixture("../../resources/sample.jpg"), "-q 60");
    FakeUserServices services;
    CFrameSource source(services);
    ASSERT_EQ(source.Load(heif), 1);
    const int32_t width = source.Width(), height = source.Height();
    const std::vector<uint8_t> loaded(source.Pixels(),
                                      source.Pixels() + size_t(width) * height * 3);
    ASSERT_TRUE(source.DoubleSize());
    source.Reload();
    EXPECT_EQ(std::vector<uint8_t>(source.Pixels(), source.Pixels() + loaded.size()), loaded);

    std::unique_ptr<IMediaDetector> detector = CreateHeifMediaDetector();
    int64_t bytes = 0;
    ASSERT_TRUE(detector->PutFilename(heif));
    ASSERT_TRUE(detector->PutCurrentStream(0));
    ASSERT_TRUE(detector->GetBitmapBitsSize(0.0, width, height, bytes));
    std::vector<uint8_t> bitmap(static_cast<size_t>(bytes));
    ASSERT_TRUE(detector->GetBitmapBits(0.0, bitmap.data(), bytes, width, height));
    const size_t rowBytes = size_t(width) * 3;
    for (int32_t y : {0, height / 2, height - 1}) {
        const uint8_t* row = bitmap.data() + 40 + size_t(height - 1 - y) * rowBytes;
        EXPECT_EQ(std::vector<uint8_t>(row, row + rowBytes),
                  std::vector<uint8_t>(loaded.begin() + y * rowBytes,
                                       loaded.begin() + (y + 1) * rowBytes))
            << "row " << y;
    }
}

}  // namespace
}  // namespace imbrica::test
