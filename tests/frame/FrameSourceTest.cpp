// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "frame/FrameRect.h"
#include "frame/FrameSource.h"
#include "support/FakeMediaDetector.h"
#include "support/FakeUserServices.h"

namespace imbrica::test {
namespace {

// Copies the frame out as tightly packed rows, row 0 first, three bytes a pixel: 5 x 3 gives 45
// bytes. The size_t cast comes first so that the product is not computed in 32 bits. Being a copy,
// it can be compared after the source has changed its own pixels.
std::vector<uint8_t> FrameBytes(const CFrameSource& source) {
    return {source.Pixels(), source.Pixels() + size_t(source.Width()) * source.Height() * 3};
}

// The factory captures this fixture, so a source must not outlive it. A test that needs another
// picture may replace the pointer before the first load; after that it assigns through *picture,
// because the one detector was already handed the pointer.
class FrameSourceTest : public ::testing::Test {
protected:
    // Every detector serves `*picture` as it is when the load runs.
    CFrameSource MakeSource() {
        // The factory runs during a load, not at construction, which is why the counter can tell
        // whether a load got as far as needing a detector.
        return CFrameSource(services, [this] {
            ++detectorsCreated;
            return std::make_unique<FakeMediaDetector>(picture);
        });
    }

    FakeUserServices services;
    std::shared_ptr<FakePicture> picture = GradientPicture(5, 3);
    int detectorsCreated = 0;
};

TEST_F(FrameSourceTest, LoadTurnsTheBottomUpPictureIntoATopRowFirstFrame) {
    CFrameSource source = MakeSource();
    ASSERT_EQ(source.Load("clip.avi"), 1);
    EXPECT_EQ(source.Width(), 5);
    EXPECT_EQ(source.Height(), 3);
    EXPECT_EQ(FrameBytes(source), GradientFrame(5, 3));
    // The decoded picture's last row is the frame's row 0.
    EXPECT_EQ(0, std::memcmp(source.Pixels(), picture->bottomUpRows.data() + 2 * 15, 15));
    EXPECT_TRUE(services.messages.empty());
}

// A negative bitmap height marks rows stored top first. Only the resulting size is checked here,
// not the row order.
TEST_F(FrameSourceTest, NegativeHeightLoadsWithTheAbsoluteHeight) {
    picture->height = -3;
    CFrameSource source = MakeSource();
    ASSERT_EQ(source.Load("top-down.bmp"), 1);
    EXPECT_EQ(source.Height(), 3);
}

// One way for a load to fail. The name becomes the test's suffix, so it must be unique and hold
// only letters and digits; the captureless lambdas below convert to the plain function pointer.
struct LoadFailure {
    const char* name;
    void (*arrange)(FakePicture&);
    const char* message;  // nullptr: no message
};

class LoadFailureTest : public FrameSourceTest,
                        public ::testing::WithParamInterface<LoadFailure> {};

// A good 5 x 3 load comes first, so that each failing second load has a frame to preserve. The
// second picture is 7 x 2, so a size or pixels taken over too early would show in the comparisons.
TEST_P(LoadFailureTest, ReportsTheStepAndKeepsTheFrame) {
    CFrameSource source = MakeSource();
    ASSERT_EQ(source.Load("first.avi"), 1);
    const std::vector<uint8_t> before = FrameBytes(source);

    *picture = *GradientPicture(7, 2);  // the reused detector serves the new picture
    // Must follow the assignment above, which overwrites the whole picture and would clear the
    // failure set here.
    GetParam().arrange(*picture);
    EXPECT_EQ(source.Load("second.avi"), 0);
    if (GetParam().message) {
        // Comparing the whole list also proves that the first load said nothing and that the
        // failure was reported just once.
        EXPECT_EQ(services.Texts(), std::vector<std::string>{GetParam().message});
    } else {
        EXPECT_TRUE(services.messages.empty());
    }
    EXPECT_EQ(FrameBytes(source), before);
    // Reload only ever reads the last picture that was accepted, with its own size.
    source.Reload();
    EXPECT_EQ(source.Width(), 5);
    EXPECT_EQ(FrameBytes(source), before);
}

INSTANTIATE_TEST_SUITE_P(
    EveryStep, LoadFailureTest,
    ::testing::Values(
        LoadFailure{"OpenFails", [](FakePicture& p) { p.failOpen = true; },
                    "Couldn't load the file!"},
        LoadFailure{"StreamCountFails", [](FakePicture& p) { p.failStreams = true; },
                    "Couldn't get the output streams!"},
        LoadFailure{"NoStream", [](FakePicture& p) { p.streams = 0; }, nullptr},
        LoadFailure{"PutStreamFails", [](FakePicture& p) { p.failPutStream = true; },
                    "Couldn't put stream!"},
        LoadFailure{"StreamTypeFails", [](FakePicture& p) { p.failStreamType = true; },
                    "Couldn't get stream media type for stream!"},
        LoadFailure{"MediaTypeFails", [](FakePicture& p) { p.failMediaType = true; },
                    "Couldn't get stream media type!"},
        LoadFailure{"AudioStream",
                    [](FakePicture& p) {
                        // A stream that is not video ends the load with 0 but without a message,
                        // as does a file with no streams.
                        p.majorType = MajorType::Audio;
                        p.formatType = FormatType::Other;
                    },
                    nullptr},
        LoadFailure{"SizeQueryFails", [](FakePicture& p) { p.failSizeQuery = true; }, nullptr},
        LoadFailure{"RetrievalFails", [](FakePicture& p) { p.failRetrieval = true; },
                    "Error while retreiving BitmapBits."},
        LoadFailure{"PaddedRows", [](FakePicture& p) { p.extraBytes = 2; },
                    "Unexpected image colour depth."}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FrameSourceTest, EmptyFileNameAndMissingDetector) {
    CFrameSource source = MakeSource();
    // An empty name is refused before the factory is called, so the count stays 0.
    EXPECT_EQ(source.Load(""), 0);
    EXPECT_EQ(detectorsCreated, 0);
    // A factory that returns null makes the load fail with a message. Both sources share the
    // services, so the two texts are expected in call order.
    CFrameSource noDetector(services, [] { return std::unique_ptr<IMediaDetector>(); });
    EXPECT_EQ(noDetector.Load("a.jpg"), 0);
    EXPECT_EQ(services.Texts(),
              (std::vector<std::string>{"No clip selected!", "Failed in CoCreateInstance!"}));
}

TEST_F(FrameSourceTest, TheDetectorIsCreatedOnceAndReused) {
    CFrameSource source = MakeSource();
    ASSERT_EQ(source.Load("a.avi"), 1);
    ASSERT_EQ(source.Load("b.avi"), 1);
    EXPECT_EQ(detectorsCreated, 1);
}

TEST_F(FrameSourceTest, OversizedPictureIsRefusedBeforeAllocation) {
    CFrameSource source = MakeSource();
    ASSERT_EQ(source.Load("a.avi"), 1);
    *picture = FakePicture{};
    // 60000 x 60000 x 3 is 10,800,000,000 bytes, more than 32 bits can count.
    picture->width = 60000;
    picture->height = 60000;
    EXPECT_EQ(source.Load("huge.bmp"), 0);
    ASSERT_EQ(services.messages.size(), 1u);
    EXPECT_NE(services.messages[0].text.find("too large"), std::string::npos);
    EXPECT_EQ(source.Width(), 5);
}

TEST_F(FrameSourceTest, DoubleSizeReplicatesEveryPixel) {
    // Replaced before the first load, so the detector is created with this picture.
    picture = GradientPicture(1, 1);
    picture->bottomUpRows = {10, 20, 30};
    CFrameSource source = MakeSource();
    ASSERT_EQ(source.Load("dot.bmp"), 1);
    ASSERT_TRUE(source.DoubleSize());
    EXPECT_EQ(FrameBytes(source),
              (std::vector<uint8_t>{10, 20, 30, 10, 20, 30, 10, 20, 30, 10, 20, 30}));
    ASSERT_TRUE(source.DoubleSize());
    EXPECT_EQ(source.Width(), 4);
    EXPECT_EQ(source.Height(), 4);
}

TEST_F(FrameSourceTest, DoubleSizeMapsEachPixelToItsTwoByTwoBlock) {
    CFrameSource source = MakeSource();
    ASSERT_EQ(source.Load("a.avi"), 1);
    const std::vector<uint8_t> small = FrameBytes(source);
    ASSERT_TRUE(source.DoubleSize());
    for (int y = 0; y < 6; ++y) {
        // Integer division finds the source pixel: x = 7, y = 3 in the 10-wide frame reads x = 3,
        // y = 1 of the 5-wide one, so byte 111 is compared with byte 24.
        for (int x = 0; x < 10; ++x) {
            ASSERT_EQ(0, std::memcmp(source.Pixels() + 3 * (y * 10 + x),
                                     small.data() + 3 * ((y / 2) * 5 + x / 2), 3))
                << x << "," << y;
        }
    }
}

TEST_F(FrameSourceTest, ReloadUndoesEnlargementAndCrop) {
    CFrameSource source = MakeSource();
    ASSERT_EQ(source.Load("a.avi"), 1);
    const std::vector<uint8_t> loaded = FrameBytes(source);
    ASSERT_TRUE(source.DoubleSize());
    source.Reload();
    EXPECT_EQ(FrameBytes(source), loaded);

    const FrameRect rect{4, 2, 1, 0};  // corners in any order: columns 1..3, rows 0..1
    // The copy is made before the frame is replaced, and its size must match the rectangle: 4 - 1
    // = 3 columns and 2 - 0 = 2 rows, 9 bytes a row.
    source.ReplacePixels(CopyFrameRect(source.Pixels(), source.Width(), rect), 3, 2);
    EXPECT_EQ(0, std::memcmp(source.Pixels(), loaded.data() + 3, 9));
    // The crop's second row starts at row 1, column 1 of the loaded frame: 15 bytes for the row
    // above and 3 for the column.
    EXPECT_EQ(0, std::memcmp(source.Pixels() + 9, loaded.data() + 15 + 3, 9));
    source.Reload();
    EXPECT_EQ(FrameBytes(source), loaded);
}

// The 5 x 3 frame keeps its pixels and nothing is shown for a rectangle that is no crop of it;
// one inside it, corners in any order, becomes the frame.
TEST_F(FrameSourceTest, CropChecksItsRectangleAndKeepsTheFrameForOneOutside) {
    CFrameSource source = MakeSource();
    ASSERT_EQ(source.Load("a.avi"), 1);
    const std::vector<uint8_t> loaded = FrameBytes(source);
    // In order: past the right edge, left of column 0, no width, no height, and starting on the
    // right edge. End corners are exclusive, so 5 and 3 are still valid ends.
    const FrameRect refused[] = {
        {0, 0, 6, 3}, {-1, 0, 2, 2}, {2, 1, 2, 3}, {0, 3, 5, 3}, {5, 0, 6, 1}};
    for (const FrameRect& rect : refused) {
        EXPECT_EQ(source.Crop(rect).code, StatusCode::NotInFrame) << CropRefusalText(rect, 5, 3);
        EXPECT_EQ(FrameBytes(source), loaded);
    }
    EXPECT_TRUE(services.messages.empty());
    // The text gives the corners as passed, not sorted.
    EXPECT_EQ(CropRefusalText({6, 0, 0, 3}, 5, 3), "6,0,0,3 does not lie inside the 5 x 3 frame");

    // Sorted, this is columns 3 to 4 and rows 1 to 2, so the first pixel compared below lies at
    // byte 15 + 9.
    ASSERT_TRUE(source.Crop({5, 3, 3, 1}).Ok());
    ASSERT_EQ(source.Width(), 2);
    ASSERT_EQ(source.Height(), 2);
    EXPECT_EQ(0, std::memcmp(source.Pixels(), loaded.data() + 15 + 9, 6));
    EXPECT_EQ(0, std::memcmp(source.Pixels() + 6, loaded.data() + 30 + 9, 6));
}

TEST_F(FrameSourceTest, EnlargementBeyondThirtyTwoBitSizesIsRefused) {
    CFrameSource source = MakeSource();
    ASSERT_EQ(source.Load("a.avi"), 1);
    // A frame claimed to be 2^30 + 1 pixels wide: doubling it cannot be represented, and the
    // refusal comes before any allocation or read of the (tiny) block.
    source.ReplacePixels(std::make_unique<uint8_t[]>(3), (1 << 30) + 1, 1);
    // Twice 2^30 + 1 is 2^31 + 2, above the largest int32_t.
    EXPECT_FALSE(source.DoubleSize());
    EXPECT_EQ(source.Width(), (1 << 30) + 1);
    ASSERT_EQ(services.messages.size(), 1u);
    EXPECT_NE(services.messages[0].text.find("too large to enlarge"), std::string::npos);

    size_t bytes = 0;
    // The static member, not the helper above. INT32_MAX squared times 3 is about 1.4 x 10^19,
    // beyond a signed 64-bit integer, while 4000 x 3000 x 3 is 36,000,000.
    EXPECT_FALSE(CFrameSource::FrameBytes(INT32_MAX, INT32_MAX, bytes));
    EXPECT_TRUE(CFrameSource::FrameBytes(4000, 3000, bytes));
    EXPECT_EQ(bytes, 36000000u);
}

// Width 5 needs 15 bytes and is padded to 16; width 8 needs 24, already a multiple of four, and
// gets no padding. Frame rows themselves carry none.
TEST(DisplayStride, RoundsThreeBytesAPixelUpToAMultipleOfFour) {
    const std::pair<int32_t, int64_t> cases[] = {{1, 4}, {5, 16}, {6, 20}, {7, 24}, {8, 24}};
    for (auto [width, stride] : cases) {
        EXPECT_EQ(CFrameSource::DisplayStride(width), stride) << width;
    }
}

}  // namespace
}  // namespace imbrica::test
