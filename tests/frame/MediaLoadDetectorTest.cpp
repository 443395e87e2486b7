// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "frame/FfmpegDeclaredSize.h"
#include "frame/MediaDetector.h"

// The FFmpeg detector through its interface alone: the bitmap it hands over, the streams it
// reports, and the header sizes it reads without decoding.

namespace imbrica::test {
namespace {

// Checks a media detector from two sides. The fixture tests open a picture or video through Open,
// choose a stream, and then ask for its type or fetch its bitmap through Retrieve; that order
// matters, since the stream must be chosen before a bitmap can be fetched. The parameterised tests
// open no file: small builders assemble header bytes in memory, and ReadDeclaredPictureSize and
// ReadDeclaredTransposition must either give the right answer or return false. Each case table
// pairs such bytes with the expected reply, so the builders' exact byte layout is part of what the
// tests rely on.
std::string Fixture(const std::string& name) {
    return std::string(IMBRICA_TEST_DATA) + "/" + name;
}

// Each byte is widened to uint32_t before its shift, so a top byte of 0x80 or more does not run
// into the sign bit of int. The bytes 40, 0, 0, 0 give 40.
uint32_t Little32(const uint8_t* p) {
    return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

class MediaDetectorTest : public ::testing::Test {
protected:
    // A failed ASSERT here leaves Open alone, not the calling test, which then runs on with no
    // file open.
    void Open(const std::string& name) {
        ASSERT_TRUE(detector);
        ASSERT_TRUE(detector->PutFilename(Fixture(name)));
    }

    // Needs a file opened and a stream chosen. The size is asked for first and the buffer made
    // exactly that long. The checks are EXPECT because ASSERT cannot be used in a function that
    // returns a value.
    std::vector<uint8_t> Retrieve(int32_t width, int32_t height) {
        int64_t bytes = 0;
        EXPECT_TRUE(detector->GetBitmapBitsSize(0.0, width, height, bytes));
        // Rows carry no padding: 5 x 3 gives 40 + 45 = 85 bytes. The width is widened first so
        // that the product is formed in 64 bits.
        EXPECT_EQ(bytes, 40 + int64_t{width} * height * 3);
        std::vector<uint8_t> bitmap(static_cast<size_t>(bytes));
        EXPECT_TRUE(detector->GetBitmapBits(0.0, bitmap.data(), bytes, width, height));
        return bitmap;
    }

    // GoogleTest builds a new fixture object for each test, so no open file or chosen stream
    // carries over from one test to the next.
    std::unique_ptr<IMediaDetector> detector = CreateFfmpegMediaDetector();
};

TEST_F(MediaDetectorTest, BitmapIsAFortyByteHeaderThenUnpaddedBottomUpRows) {
    Open("png_5x3.png");
    int32_t streams = 0;
    ASSERT_TRUE(detector->GetOutputStreams(streams));
    EXPECT_EQ(streams, 1);
    ASSERT_TRUE(detector->PutCurrentStream(0));
    MajorType major = MajorType::Unknown;
    ASSERT_TRUE(detector->GetStreamType(major));
    EXPECT_EQ(major, MajorType::Video);
    MediaType type;
    ASSERT_TRUE(detector->GetStreamMediaType(type));
    EXPECT_EQ(type.formatType, FormatType::VideoInfo);
    EXPECT_EQ(type.width, 5);
    EXPECT_EQ(type.height, 3);

    const std::vector<uint8_t> bitmap = Retrieve(5, 3);
    // Rows padded to four bytes, as in a BMP file, would take 16 bytes each and 48 in all; 45
    // shows that they are packed.
    ASSERT_EQ(bitmap.size(), 40u + 45u);
    EXPECT_EQ(Little32(&bitmap[0]), 40u);
    EXPECT_EQ(Little32(&bitmap[4]), 5u);
    EXPECT_EQ(Little32(&bitmap[8]), 3u);
    EXPECT_EQ(bitmap[12] | bitmap[13] << 8, 1);   // planes
    EXPECT_EQ(bitmap[14] | bitmap[15] << 8, 24);  // bits a pixel
    // The rest of the header, from the compression field to the colour counts, must be zero.
    EXPECT_EQ(std::vector<uint8_t>(bitmap.begin() + 16, bitmap.begin() + 40),
              std::vector<uint8_t>(24, 0));
    // Bottom row first: blue x 4 then black; then the green row; then white and red x 4.
    const std::vector<uint8_t> rows(bitmap.begin() + 40, bitmap.end());
    // Three bytes a pixel in the order blue, green, red, so 255, 0, 0 is blue. The line breaks do
    // not fall on pixel boundaries: count in threes, fifteen bytes to a row.
    const std::vector<uint8_t> expected = {255, 0, 0,   255, 0,   0,   255, 0, 0, 255, 0, 0, 0,
                                           0,   0, 0,   255, 0,   0,   255, 0, 0, 255, 0, 0, 255,
                                           0,   0, 255, 0,   255, 255, 255, 0, 0, 255, 0, 0, 255,
                                           0,   0, 255, 0,   0,   255};
    EXPECT_EQ(rows, expected);
}

TEST_F(MediaDetectorTest, PictureIsScaledToTheRequestedSize) {
    Open("one_pixel_1x1.png");
    ASSERT_TRUE(detector->PutCurrentStream(0));
    const std::vector<uint8_t> bitmap = Retrieve(7, 2);
    EXPECT_EQ(Little32(&bitmap[4]), 7u);
    EXPECT_EQ(Little32(&bitmap[8]), 2u);
    // Stepping by three over the whole buffer works only because rows are unpadded: 7 x 2 is 42
    // bytes, 14 pixels. One source pixel must fill them all, within one level of rounding.
    for (size_t i = 40; i < bitmap.size(); i += 3) {
        EXPECT_NEAR(bitmap[i], 0x56, 1);
        EXPECT_NEAR(bitmap[i + 1], 0x34, 1);
        EXPECT_NEAR(bitmap[i + 2], 0x12, 1);
    }
}

TEST_F(MediaDetectorTest, RetrievingTwiceGivesTheSamePicture) {
    Open("elementary_first_frame_red_32x24.m1v");
    ASSERT_TRUE(detector->PutCurrentStream(0));
    // The source is a video stream, so a second retrieval that simply read on from the first would
    // not give the same frame.
    EXPECT_EQ(Retrieve(32, 24), Retrieve(32, 24));
}

TEST_F(MediaDetectorTest, ALaterStreamCanBeChosenAfterTheFirst) {
    Open("audio_first_stream.mkv");
    int32_t streams = 0;
    ASSERT_TRUE(detector->GetOutputStreams(streams));
    ASSERT_EQ(streams, 2);
    ASSERT_TRUE(detector->PutCurrentStream(0));
    MajorType major = MajorType::Unknown;
    ASSERT_TRUE(detector->GetStreamType(major));
    EXPECT_EQ(major, MajorType::Audio);
    MediaType type;
    ASSERT_TRUE(detector->GetStreamMediaType(type));
    EXPECT_EQ(type.formatType, FormatType::Other);
    int64_t bytes = 0;
    // The size follows from the requested dimensions alone, so it is given even for an audio
    // stream: 40 + 32 x 24 x 3 = 2344. It does not promise a picture; the retrieval below still
    // fails.
    EXPECT_TRUE(detector->GetBitmapBitsSize(0.0, 32, 24, bytes));
    std::vector<uint8_t> bitmap(static_cast<size_t>(bytes));
    EXPECT_FALSE(detector->GetBitmapBits(0.0, bitmap.data(), bytes, 32, 24));

    // The same detector moves to the video stream without reopening the file, even after a failed
    // retrieval.
    ASSERT_TRUE(detector->PutCurrentStream(1));
    ASSERT_TRUE(detector->GetStreamType(major));
    EXPECT_EQ(major, MajorType::Video);
    ASSERT_TRUE(detector->GetStreamMediaType(type));
    EXPECT_EQ(type.formatType, FormatType::VideoInfo);
    EXPECT_EQ(type.width, 32);
    EXPECT_EQ(type.height, 24);
    bitmap = Retrieve(32, 24);
    // Offset 40 is the first pixel of the bottom row, its blue byte first and its red byte at + 2.
    // The wide margin leaves room for loss in coding and colour conversion.
    EXPECT_NEAR(bitmap[40 + 2], 255, 40);  // red
    EXPECT_NEAR(bitmap[40 + 0], 0, 40);
}

TEST_F(MediaDetectorTest, RefusesWhatItCannotAnswer) {
    int32_t streams = 0;
    EXPECT_FALSE(detector->GetOutputStreams(streams));  // no file yet
    // A failed open must leave the detector without streams, yet still able to take a good file
    // afterwards.
    EXPECT_FALSE(detector->PutFilename(Fixture("missing.png")));
    EXPECT_FALSE(detector->GetOutputStreams(streams));
    EXPECT_FALSE(detector->PutCurrentStream(0));

    Open("png_5x3.png");
    EXPECT_FALSE(detector->PutCurrentStream(1));
    EXPECT_FALSE(detector->PutCurrentStream(-1));
    // With a valid stream chosen, the refusals below come from their arguments and not from a
    // missing stream.
    ASSERT_TRUE(detector->PutCurrentStream(0));
    int64_t bytes = 0;
    EXPECT_FALSE(detector->GetBitmapBitsSize(1.0, 5, 3, bytes));  // only time 0
    EXPECT_FALSE(detector->GetBitmapBitsSize(0.0, 0, 3, bytes));
    // One byte short of the 85 that a 5 x 3 bitmap needs.
    std::vector<uint8_t> small(40 + 44);
    EXPECT_FALSE(detector->GetBitmapBits(0.0, small.data(), int64_t(small.size()), 5, 3));
}

// When known is false the reader must return false, and width and height are not compared.
struct DeclaredCase {
    const char* name;
    std::vector<uint8_t> head;
    bool known;
    int64_t width, height;
};

// GoogleTest finds this by argument type and prints the case name instead of dumping the raw
// bytes.
void PrintTo(const DeclaredCase& c, std::ostream* os) {
    *os << c.name;
}

// A literal passed here ends at its first zero byte, so this suits text headers and not binary
// ones.
std::vector<uint8_t> Bytes(const std::string& text) {
    return {text.begin(), text.end()};
}

std::vector<uint8_t> Concat(std::initializer_list<std::vector<uint8_t>> parts) {
    std::vector<uint8_t> all;
    for (const auto& part : parts) {
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

// Stops right after the IHDR name, so whatever is appended begins with the width and height, high
// byte first.
const std::vector<uint8_t> kPngStart = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n',
                                        0,    0,   0,   13,  'I',  'H',  'D',  'R'};
// BMP file header then the start of a 40-byte info header.
std::vector<uint8_t> BmpInfo(int32_t width, int32_t height) {
    std::vector<uint8_t> head = {'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0, 40, 0, 0, 0};
    for (int32_t v : {width, height}) {
        for (int i = 0; i < 4; ++i) {
            // Low byte first. The cast to unsigned keeps a negative height in two's complement: -3
            // becomes fd ff ff ff, which marks a top-down bitmap.
            head.push_back(uint8_t(uint32_t(v) >> (8 * i)));
        }
    }
    return head;
}

class DeclaredSizeTest : public ::testing::TestWithParam<DeclaredCase> {};

TEST_P(DeclaredSizeTest, ReadsTheSizeFromTheHeader) {
    const DeclaredCase& c = GetParam();
    // Starting from -1 exposes a reader that returns true without writing the sizes.
    int64_t width = -1, height = -1;
    ASSERT_EQ(ReadDeclaredPictureSize(c.head.data(), c.head.size(), width, height), c.known);
    if (c.known) {
        EXPECT_EQ(width, c.width);
        EXPECT_EQ(height, c.height);
    }
}

// Byte order differs by format. PNG stores the high byte first: 0xea, 0x60 is 60000. BMP stores
// the low byte first: 0x10, 0x27 is 10000. A JPEG frame header gives height before width, so
// 0x0bb8 then 0x0fa0 means 4000 wide and 3000 high. A top-down BMP height of -3 is reported as 3.
INSTANTIATE_TEST_SUITE_P(
    Headers, DeclaredSizeTest,
    ::testing::Values(
        DeclaredCase{"png", Concat({kPngStart, {0, 0, 0xea, 0x60, 0, 0, 0x01, 0x02}}), true, 60000,
                     258},
        DeclaredCase{"png_cut_short", Concat({kPngStart, {0, 0, 0xea}}), false, 0, 0},
        DeclaredCase{"bmp", BmpInfo(60000, 7), true, 60000, 7},
        DeclaredCase{"bmp_top_down", BmpInfo(5, -3), true, 5, 3},
        DeclaredCase{"bmp_core_header",
                     {'B', 'M', 0, 0, 0, 0,    0,    0, 0, 0, 26, 0,  0,
                      0,   12,  0, 0, 0, 0x10, 0x27, 9, 0, 1, 0,  24, 0},
                     true,
                     10000,
                     9},
        // APP0 (length 4), a DHT C4 that is no frame header, then SOF2 (progressive).
        DeclaredCase{"jpeg_progressive_after_app_and_dht",
                     {0xff, 0xd8, 0xff, 0xe0, 0,  4, 'J',  'F',  0xff, 0xc4, 0, 3,
                      0,    0xff, 0xc2, 0,    11, 8, 0x0b, 0xb8, 0x0f, 0xa0, 3},
                     true,
                     4000,
                     3000},
        DeclaredCase{"jpeg_scan_before_frame", {0xff, 0xd8, 0xff, 0xda, 0, 4, 0, 0}, false, 0, 0},
        DeclaredCase{"ppm_with_comment", Bytes("P6\n# made by hand\n4001 2999\n255\n"), true, 4001,
                     2999},
        DeclaredCase{"pam", Bytes("P7\nWIDTH 60000\nHEIGHT 60000\nDEPTH 3\nMAXVAL 255\nENDHDR\n"),
                     true, 60000, 60000},
        DeclaredCase{"riff_is_no_still_image", Bytes("RIFF0000AVI LIST0000hdrl"), false, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// A JPEG: its start, an APP1 EXIF segment of the TIFF bytes (none when empty), then a frame
// header of 32 x 24.
std::vector<uint8_t> JpegWithExif(const std::vector<uint8_t>& tiff) {
    std::vector<uint8_t> jpeg = {0xff, 0xd8};
    if (!tiff.empty()) {
        // The segment length counts its own two bytes and the six of the Exif mark, but not the
        // 0xff, 0xe1 marker. A one-entry TIFF of 26 bytes gives 34.
        const size_t length = 8 + tiff.size();
        jpeg.insert(jpeg.end(),
                    {0xff, 0xe1, uint8_t(length >> 8), uint8_t(length), 'E', 'x', 'i', 'f', 0, 0});
        jpeg.insert(jpeg.end(), tiff.begin(), tiff.end());
    }
    // Exactly ten bytes, height before width. The case with two EXIF segments cuts at end() - 10,
    // so a change of length here must be made there too.
    jpeg.insert(jpeg.end(), {0xff, 0xc0, 0, 11, 8, 0, 24, 0, 32, 3});
    return jpeg;
}

// TIFF bytes of one directory of (tag, type, value) entries, big-endian ("MM") or not; each
// entry counts 1, its value a SHORT (type 3) or LONG (type 4).
std::vector<uint8_t> Tiff(bool bigEndian, std::vector<std::array<uint32_t, 3>> entries) {
    std::vector<uint8_t> t;
    // Writes the low bytes of v in the chosen order: put(42, 2) appends 0, 42 when big-endian and
    // 42, 0 otherwise.
    const auto put = [&](uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) {
            t.push_back(uint8_t(v >> (8 * (bigEndian ? bytes - 1 - i : i))));
        }
    };
    t.push_back(bigEndian ? 'M' : 'I');
    t.push_back(bigEndian ? 'M' : 'I');
    put(42, 2);
    // Offset of the directory from the start of the TIFF bytes: just past this header of 2 + 2 + 4
    // bytes.
    put(8, 4);
    put(uint32_t(entries.size()), 2);
    for (const auto& [tag, type, value] : entries) {
        put(tag, 2);
        put(type, 2);
        put(1, 4);
        // A SHORT fills the first half of the four-byte value field. Written as four big-endian
        // bytes, 6 would become 0, 0, 0, 6 and read back as 0.
        if (type == 3) {
            put(value, 2);
            put(0, 2);
        } else {
            put(value, 4);
        }
    }
    put(0, 4);  // no next directory
    return t;
}

// transposed means that the turn swaps width and height; it is compared only when known is true.
struct TurnCase {
    const char* name;
    std::vector<uint8_t> head;
    bool known;
    bool transposed;
};

void PrintTo(const TurnCase& c, std::ostream* os) {
    *os << c.name;
}

class DeclaredTurnTest : public ::testing::TestWithParam<TurnCase> {};

// What a header settles of how the decoders turn the picture; where it cannot say for sure,
// the picture is decoded instead.
TEST_P(DeclaredTurnTest, SettlesTheTurnFromTheHeaderOrSaysItCannot) {
    const TurnCase& c = GetParam();
    // Starts as the opposite of the expected answer, so a reader that returns true without setting
    // it fails.
    bool transposed = !c.transposed;
    ASSERT_EQ(ReadDeclaredTransposition(c.head.data(), c.head.size(), transposed), c.known);
    if (c.known) {
        EXPECT_EQ(transposed, c.transposed);
    }
}

constexpr uint32_t kOrientation = 0x0112, kExifDirectory = 0x8769;
// An empty chunk: zero length, name, four check bytes. These are zeros, yet a case using it
// expects an answer, so the reader must not insist on a matching CRC.
const std::vector<uint8_t> kIdat = {0, 0, 0, 0, 'I', 'D', 'A', 'T', 0, 0, 0, 0};

// Orientations 5, 6 and 8 swap the sides; 3 is a half turn and does not. The value may be a SHORT
// or a LONG, but another type leaves the turn unsettled. For PNG, the mere presence of an eXIf
// chunk, even an empty one, is enough for no answer.
INSTANTIATE_TEST_SUITE_P(
    Headers, DeclaredTurnTest,
    ::testing::Values(
        TurnCase{"jpeg_without_exif", JpegWithExif({}), true, false},
        TurnCase{"jpeg_big_endian_6", JpegWithExif(Tiff(true, {{kOrientation, 3, 6}})), true,
                 true},
        TurnCase{"jpeg_little_endian_5", JpegWithExif(Tiff(false, {{0x010f, 2, 0}, {kOrientation, 3, 5}})),
                 true, true},
        TurnCase{"jpeg_little_endian_3", JpegWithExif(Tiff(false, {{kOrientation, 3, 3}})), true,
                 false},
        TurnCase{"jpeg_long_8", JpegWithExif(Tiff(true, {{kOrientation, 4, 8}})), true, true},
        TurnCase{"jpeg_exif_without_orientation", JpegWithExif(Tiff(true, {{0x010f, 2, 0}})), true,
                 false},
        TurnCase{"jpeg_orientation_of_another_type",
                 JpegWithExif(Tiff(true, {{kOrientation, 5, 6}})), false, false},
        // A nested directory whose entries lie past the segment.
        TurnCase{"jpeg_nested_directory_out_of_bounds",
                 JpegWithExif(Tiff(true, {{kOrientation, 3, 1}, {kExifDirectory, 4, 4000}})),
                 false, false},
        TurnCase{"jpeg_two_exif_segments",
                 [] {
                     std::vector<uint8_t> one = JpegWithExif(Tiff(true, {{kOrientation, 3, 1}}));
                     const std::vector<uint8_t> two = JpegWithExif(Tiff(true, {{kOrientation, 3, 6}}));
                     // Puts the second file's EXIF segment, without its two start bytes and its
                     // frame header, just before the first file's frame header. The two segments
                     // then disagree, 1 against 6, and the reader must not pick one.
                     one.insert(one.end() - 10, two.begin() + 2, two.end() - 10);
                     return one;
                 }(),
                 false, false},
        TurnCase{"jpeg_exif_cut_short",
                 [] {
                     // Twelve bytes precede the TIFF data, so 20 keeps its eight-byte header and
                     // cuts where the directory would begin, though the segment length still
                     // promises the rest.
                     std::vector<uint8_t> j = JpegWithExif(Tiff(true, {{kOrientation, 3, 6}}));
                     return std::vector<uint8_t>(j.begin(), j.begin() + 20);
                 }(),
                 false, false},
        TurnCase{"png_without_exif",
                 Concat({kPngStart, {0, 0, 0, 32, 0, 0, 0, 24, 8, 2, 0, 0, 0, 0, 0, 0, 0}, kIdat}),
                 true, false},
        TurnCase{"png_with_exif_chunk",
                 Concat({kPngStart,
                         {0, 0, 0, 32, 0, 0, 0, 24, 8, 2, 0, 0, 0, 0, 0, 0, 0},
                         {0, 0, 0, 0, 'e', 'X', 'I', 'f', 0, 0, 0, 0},
                         kIdat}),
                 false, false},
        TurnCase{"bmp", BmpInfo(5, -3), true, false},
        TurnCase{"ppm", Bytes("P6\n5 3\n255\n"), true, false},
        TurnCase{"riff", Bytes("RIFF0000WEBPVP8 "), false, false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace imbrica::test
