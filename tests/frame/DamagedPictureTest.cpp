// SPDX-License-Identifier: GPL-3.0-or-later
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "frame/FrameSource.h"
#include "support/FakeUserServices.h"
#include "support/KeptFrame.h"
#include "support/RunCli.h"

// Pictures whose data the decoder reports damaged: refused with the damage named and the
// previous picture kept, unless the user takes what could be decoded; and every sound fixture
// loads without a word about damage.

namespace imbrica::test {
namespace {

using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::StartsWith;

std::string Fixture(const std::string& name) {
    return std::string(IMBRICA_TEST_DATA) + "/" + name;
}

// The first `keep` bytes of a file (all but -keep of them for a negative keep), in dir.
std::string CutShort(const TempDir& dir, const std::string& source, long keep,
                     const std::string& name) {
    const std::string bytes = ReadFile(source);
    EXPECT_FALSE(bytes.empty()) << source;
    const size_t kept = keep < 0 ? bytes.size() - size_t(-keep) : size_t(keep);
    const std::string path = dir.File(name);
    std::ofstream(path, std::ios::binary) << bytes.substr(0, kept);
    return path;
}

// A 64 x 48 MPEG-1 clip made by FFmpeg's own tool, its first picture without its second slice.
std::string ClipMissingASlice(const TempDir& dir) {
    const std::string clip = dir.File("whole.m1v");
    const CliResult made = RunProgram(
        "ffmpeg", {"-nostdin", "-v", "error", "-y", "-f", "lavfi", "-i",
                   "testsrc=size=64x48:rate=25:duration=0.2", "-c:v", "mpeg1video", clip});
    EXPECT_EQ(made.exitCode, 0) << "ffmpeg (Debian's ffmpeg package) made no clip: " << made.err;
    std::string bytes = ReadFile(clip);
    // Slice start codes 00 00 01 01..AF follow the first picture's start code 00 00 01 00.
    const size_t picture = bytes.find(std::string("\0\0\1\0", 4));
    const size_t second = bytes.find(std::string("\0\0\1\2", 4), picture);
    const size_t third = bytes.find(std::string("\0\0\1\3", 4), picture);
    EXPECT_TRUE(picture != std::string::npos && second < third && third != std::string::npos);
    if (second < third && third != std::string::npos) {
        bytes.erase(second, third - second);
    }
    const std::string path = dir.File("missing_a_slice.m1v");
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

struct DamageCase {
    const char* name;
    std::string (*arrange)(const TempDir&);
    // What could be decoded: its size, or 0 x 0 for damage that leaves no picture at all.
    int32_t width, height;
    const char* words;  // a piece of the decoder's complaint
};

void PrintTo(const DamageCase& c, std::ostream* os) {
    *os << c.name;
}

const DamageCase kDamaged[] = {
    {"jpeg_photo_cut_to_30000_bytes",
     [](const TempDir& d) { return CutShort(d, IMBRICA_SAMPLE_PICTURE, 30000, "cut.jpg"); }, 451,
     300, "EOI missing"},
    {"jpeg_missing_its_last_ten_bytes",
     [](const TempDir& d) {
         return CutShort(d, Fixture("jpeg_baseline_red_over_blue_32x32.jpg"), -10, "cut.jpg");
     },
     32, 32, "overread"},
    {"bmp_missing_its_last_byte",
     [](const TempDir& d) { return CutShort(d, Fixture("bmp_24bit_5x3.bmp"), -1, "cut.bmp"); }, 5,
     3, "not enough data"},
    {"mpeg1_first_picture_missing_a_slice", ClipMissingASlice, 64, 48,
     "parts of it were concealed"},
    {"png_cut_inside_image_data",
     [](const TempDir& d) { return CutShort(d, Fixture("png_5x3.png"), -10, "cut.png"); }, 0, 0,
     "chunk too big"},
    {"gif_cut_inside_image_data",
     [](const TempDir& d) { return CutShort(d, Fixture("upright/gif_32x24.gif"), -10, "cut.gif"); },
     0, 0, "invalid block label"},
    {"bmp_cut_inside_its_rows",
     [](const TempDir& d) { return CutShort(d, Fixture("bmp_24bit_5x3.bmp"), -10, "cut.bmp"); }, 0,
     0, "not enough data"},
};

class DamagedPictureTest : public ::testing::TestWithParam<DamageCase> {
protected:
    void SetUp() override {
        ASSERT_EQ(source.Load(Fixture("png_5x3.png")), 1);
        before.assign(source.Pixels(), source.Pixels() + 5 * 3 * 3);
        path = GetParam().arrange(dir);
        services.messages.clear();
    }

    bool GivesAPicture() const { return GetParam().width > 0; }

    // The one message: the damage named, under the retrieval's message when nothing could be
    // decoded.
    void ExpectDamageMessage() const {
        ASSERT_EQ(services.messages.size(), 1u) << ::testing::PrintToString(services.Texts());
        const std::string expectedStart =
            std::string(GivesAPicture() ? "" : "Error while retreiving BitmapBits.\n") +
            "The picture in " + path + " is damaged: ";
        EXPECT_THAT(services.messages[0].text, StartsWith(expectedStart));
        EXPECT_THAT(services.messages[0].text, HasSubstr(GetParam().words));
        EXPECT_THAT(services.messages[0].text, EndsWith("."));
    }

    void ExpectPreviousPictureKept() { ExpectFrameKept(source, 5, 3, before); }

    TempDir dir;
    FakeUserServices services;
    CFrameSource source{services};
    std::vector<uint8_t> before;
    std::string path;
};

TEST_P(DamagedPictureTest, CancelKeepsThePreviousPicture) {
    services.loadAnyway = false;
    EXPECT_EQ(source.LoadPicture(path).code, StatusCode::Damaged);
    ExpectDamageMessage();
    // Only what could be decoded is offered.
    EXPECT_EQ(services.loadAnywayQuestions.size(), GivesAPicture() ? 1u : 0u);
    ExpectPreviousPictureKept();
}

TEST_P(DamagedPictureTest, LoadAnywayTakesWhatCouldBeDecoded) {
    services.loadAnyway = true;
    const Status loaded = source.LoadPicture(path);
    ExpectDamageMessage();
    if (!GivesAPicture()) {
        EXPECT_EQ(loaded.code, StatusCode::Damaged);
        ExpectPreviousPictureKept();
        return;
    }
    EXPECT_EQ(loaded.code, StatusCode::Ok);
    ASSERT_EQ(services.loadAnywayQuestions.size(), 1u);
    EXPECT_EQ(services.loadAnywayQuestions[0], services.messages[0].text);
    EXPECT_EQ(source.Width(), GetParam().width);
    EXPECT_EQ(source.Height(), GetParam().height);
}

TEST_P(DamagedPictureTest, AcceptDamagedWarnsWithoutAsking) {
    source.SetAcceptDamaged(true);
    const Status loaded = source.LoadPicture(path);
    ExpectDamageMessage();
    EXPECT_TRUE(services.loadAnywayQuestions.empty());
    if (!GivesAPicture()) {
        EXPECT_EQ(loaded.code, StatusCode::Damaged);
        ExpectPreviousPictureKept();
        return;
    }
    EXPECT_EQ(loaded.code, StatusCode::Ok);
    EXPECT_EQ(source.Width(), GetParam().width);
}

INSTANTIATE_TEST_SUITE_P(Damaged, DamagedPictureTest, ::testing::ValuesIn(kDamaged),
                         [](const auto& info) { return std::string(info.param.name); });

// Every fixture but those cut short on purpose, the sample photograph, and the whole of each
// sound clip's stream: no damage is found where there is none.
TEST(DamagedPictureFixtures, SoundFilesAreNeverCalledDamaged) {
    std::vector<std::string> files = {IMBRICA_SAMPLE_PICTURE};
    for (const auto& entry : std::filesystem::recursive_directory_iterator(IMBRICA_TEST_DATA)) {
        const std::string name = entry.path().filename().string();
        if (entry.is_regular_file() && name.rfind("truncated_", 0) != 0 &&
            name.find(".expected.") == std::string::npos && entry.path().extension() != ".py") {
            files.push_back(entry.path().string());
        }
    }
    ASSERT_GT(files.size(), 30u);
    for (const std::string& file : files) {
        FakeUserServices services;
        CFrameSource source(services);
        const Status loaded = source.LoadPicture(file);
        EXPECT_NE(loaded.code, StatusCode::Damaged) << file;
        EXPECT_TRUE(services.loadAnywayQuestions.empty()) << file;
        for (const std::string& text : services.Texts()) {
            EXPECT_THAT(text, ::testing::Not(HasSubstr("damaged"))) << file;
        }
    }
}

// A one-picture transport stream behind null packets: the length estimate from its time
// stamps would read the junk three times over, so the picture loads within the read bound
// only while it is not made; past the bound the message names it. Behind bytes that are no
// packets at all, the format is not found where it is looked for, and the message names that
// bound.
class TransportStreamBehindJunk : public ::testing::Test {
protected:
    std::string StreamBehind(size_t junkBytes, bool nullPackets = true) {
        const std::string stream = dir.File("picture.ts");
        if (!std::filesystem::exists(stream)) {
            const CliResult made =
                RunProgram("ffmpeg", {"-nostdin", "-v", "error", "-y", "-i", Fixture("png_5x3.png"),
                                      "-c:v", "mpeg2video", stream});
            EXPECT_EQ(made.exitCode, 0) << made.err;
        }
        // Null packets: sync byte, PID 0x1FFF, payload only, then stuffing.
        std::string null(188, nullPackets ? '\xff' : '\0');
        if (nullPackets) {
            null[0] = 0x47;
            null[1] = 0x1f;
            null[2] = char(0xff);
            null[3] = 0x10;
        }
        const std::string path = dir.File("behind_" + std::to_string(junkBytes) +
                                          (nullPackets ? "_null_packets.ts" : "_zeros.ts"));
        std::ofstream out(path, std::ios::binary);
        for (size_t i = 0; i < junkBytes / null.size(); ++i) {
            out << null;
        }
        out << ReadFile(stream);
        return path;
    }

    TempDir dir;
};

TEST_F(TransportStreamBehindJunk, LoadsBehind28MB) {
    FakeUserServices services;
    CFrameSource source(services);
    EXPECT_EQ(source.LoadPicture(StreamBehind(28'000'000)).code, StatusCode::Ok)
        << ::testing::PrintToString(services.Texts());
    EXPECT_EQ(source.Width(), 5);
    EXPECT_EQ(source.Height(), 3);
}

TEST_F(TransportStreamBehindJunk, PastTheReadBoundTheMessageNamesIt) {
    FakeUserServices services;
    CFrameSource source(services);
    EXPECT_EQ(source.LoadPicture(StreamBehind(70'000'000)).code, StatusCode::Refused);
    EXPECT_THAT(services.Texts(),
                ::testing::ElementsAre("Couldn't load the file!\nno picture in the first 64 MB"));
}

TEST_F(TransportStreamBehindJunk, BehindBytesOfNoFormatTheMessageNamesTheProbe) {
    FakeUserServices services;
    CFrameSource source(services);
    EXPECT_EQ(source.LoadPicture(StreamBehind(28'000'000, false)).code, StatusCode::Refused);
    EXPECT_THAT(services.Texts(),
                ::testing::ElementsAre("Couldn't load the file!\nno picture or video that can be "
                                       "decoded in the first 5 MB"));
}

}  // namespace
}  // namespace imbrica::test
