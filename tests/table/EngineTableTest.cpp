// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frame/StatusMessages.h"
#include "support/RunCli.h"
#include "table/EngineTable.h"
#include "table/TableTestSupport.h"
#include "vexel/VexelEngine.h"

namespace imbrica::test {
namespace {

// An engine that has entered the new vexel for a frame, as "Save Table" finds it, and the
// picked rows with their pixels, centres and widths.
class EngineTableTest : public ::testing::Test {
protected:
    // Rows are numbered from 1 here and stored from 0, so row 7 fills index 6. Picking a row again
    // replaces its vector, and with it the memory an earlier selection may point to.
    void Pick(int row, int32_t c, int32_t w, std::vector<uint8_t> values) {
        centre[size_t(row - 1)] = c;
        width[size_t(row - 1)] = w;
        pixels[size_t(row - 1)] = std::move(values);
    }
    // Lends the fixture's vectors to the selection as raw pointers, so a selection must not
    // outlive the fixture. A row with an empty vector counts as not picked and gets neither
    // pointer nor range.
    AttributeSelection Selection() const {
        AttributeSelection selection;
        for (int k = 0; k < kAttributeRowCount; ++k) {
            if (!pixels[size_t(k)].empty()) {
                selection.pixels[size_t(k)] = pixels[size_t(k)].data();
                selection.ranges[size_t(k)] = RangeOfRow(centre[size_t(k)], width[size_t(k)]);
            }
        }
        return selection;
    }
    // A failed ASSERT_TRUE returns only from this helper; the calling test is marked as failed but
    // runs on.
    void Enter(int32_t frameWidth, int32_t frameHeight) {
        ASSERT_TRUE(engine.PrepareNewVexel(frameWidth, frameHeight).Ok());
    }
    // The table through a progress window that records what it was told, then closes.
    Status Write(const std::string& file) {
        Status status;
        {
            RecordingProgress progress(log);
            status = WriteDecisionTable(engine, file, Selection(), progress);
        }
        return status;
    }

    TempDir dir;
    std::shared_ptr<EventLog> log = std::make_shared<EventLog>();
    std::array<std::vector<uint8_t>, kAttributeRowCount> pixels;
    std::array<int32_t, kAttributeRowCount> centre{};
    std::array<int32_t, kAttributeRowCount> width{};
    // Declared last, hence destroyed first, while the pixel vectors its requests point to still
    // exist.
    CVexelEngine engine;
};

TEST_F(EngineTableTest, ProgressWindowSeesTheStatusTextsThenTheSteps) {
    Pick(2, 100, 10, std::vector<uint8_t>(100, 100));
    Pick(7, 30, 3, std::vector<uint8_t>(100, 0));
    Enter(10, 10);
    const std::string file = dir.File("frame 10x10.tab");
    EXPECT_TRUE(Write(file).Ok());

    // The status text counts the two picked attributes, while the file's first line counts three
    // columns, because the decision is one of them.
    EventLog expected{"range 0 100", "status Preparing attributes..",
                      "status Table contains 100 rows && 2 attributes + decision.\n" + file};
    // 100 pixels bring 99 steps, not 100. Whole logs are compared, so a missing, extra or
    // misplaced event fails the test.
    expected.insert(expected.end(), 99, "step");
    expected.push_back("closed");
    EXPECT_EQ(*log, expected);
    // Row 2 holds 91 to 109, row 7 holds 27 to 32: every decision is 0.
    std::string table = "3 100\r\n";
    for (int i = 0; i < 100; ++i) {
        // Columns follow the row order: row 2, row 7, then the decision. Row 2's 100 is inside its
        // range, so row 7's 0 alone makes the decision 0.
        table += "100 0 0\r\n";
    }
    EXPECT_EQ(ReadFile(file), table);
}

struct FrameSteps {
    int32_t width;
    int32_t height;
    int steps;
};

class EngineStepTest : public EngineTableTest, public ::testing::WithParamInterface<FrameSteps> {};

// No row is picked, so the table has the decision column alone and the header for 10 x 10 reads "1
// 100".
TEST_P(EngineStepTest, StepsForTheEnginesFrameSize) {
    const FrameSteps& f = GetParam();
    Enter(f.width, f.height);
    EXPECT_TRUE(Write(dir.File("steps.txt")).Ok());
    EXPECT_EQ(CountOf(*log, "step"), f.steps);
    const std::string header = "1 " + std::to_string(f.width * f.height) + "\r\n";
    EXPECT_EQ(ReadFile(dir.File("steps.txt")).substr(0, header.size()), header);
}

// 101 x 1 and 1 x 101 expect the same 98 steps: the count must follow the number of pixels, not
// one side of the frame.
INSTANTIATE_TEST_SUITE_P(Cases, EngineStepTest,
                         ::testing::Values(FrameSteps{10, 1, 10}, FrameSteps{10, 10, 99},
                                           FrameSteps{101, 1, 98}, FrameSteps{1, 101, 98}),
                         [](const auto& info) {
                             return std::to_string(info.param.width) + "x" +
                                    std::to_string(info.param.height);
                         });

struct NewVexelState {
    const char* name;
    NewVexelMode mode;
    bool kmeans;
    bool entropy;
};

class UnsnappedRangesTest : public EngineTableTest,
                            public ::testing::WithParamInterface<NewVexelState> {};

// Bin value 4, centre 9 width 4 (6 to 12): "Upper" would snap to 4 to 15 and "Lower" to 8 to 11;
// K-means bins would move the bounds elsewhere. After a new vexel computed under any of these,
// the table keeps 6 to 12.
TEST_P(UnsnappedRangesTest, SameFileWhateverTheModeBinsAndEntropySay) {
    std::vector<uint8_t> values;
    for (int v = 0; v < 24; ++v) {
        values.push_back(uint8_t(v));
    }
    // Pixel i holds i in row 1 and 23 - i in row 4. Row 1 admits pixels 6 to 12 and row 4 pixels 8
    // to 14, so the decision is 1 for pixels 8 to 12. Were row 1 alone snapped to 8 to 11, pixel
    // 12 would turn to 0; at 4 to 15, pixels 13 and 14 would turn to 1.
    std::vector<uint8_t> reversed(values.rbegin(), values.rend());
    Pick(1, 9, 4, values);
    Pick(4, 12, 4, reversed);
    NewVexelRequest request;
    request.selection = Selection();
    request.bins = 4;
    request.mode = GetParam().mode;
    request.kmeans = GetParam().kmeans;
    request.entropy = GetParam().entropy;
    // Takes the place of Enter: it sets the 6 x 4 frame and also computes a result under the
    // request's mode and bins, which the table must then ignore.
    EXPECT_TRUE(engine.BeginNewVexel(6, 4, request).Ok());
    const std::string file = dir.File("snapped.tab");
    EXPECT_TRUE(Write(file).Ok());

    std::string expected = "3 24\r\n";
    for (int i = 0; i < 24; ++i) {
        const int a = values[size_t(i)], b = reversed[size_t(i)];
        const bool inside = 6 <= a && a <= 12 && 9 <= b && b <= 15;  // row 4: centre 12, 9..15
        expected += std::to_string(a) + " " + std::to_string(b) + (inside ? " 1\r\n" : " 0\r\n");
    }
    EXPECT_EQ(ReadFile(file), expected);
}

using M = NewVexelMode;
INSTANTIATE_TEST_SUITE_P(
    Cases, UnsnappedRangesTest,
    ::testing::Values(NewVexelState{"Decision", M::Decision, false, false},
                      NewVexelState{"Upper", M::Upper, false, false},
                      NewVexelState{"Lower", M::Lower, false, false},
                      NewVexelState{"DecisionKMeans", M::Decision, true, false},
                      NewVexelState{"UpperKMeans", M::Upper, true, false},
                      NewVexelState{"LowerKMeansEntropy", M::Lower, true, true},
                      NewVexelState{"UpperEntropy", M::Upper, false, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(EngineTableTest, FolderThatDoesNotExistIsCannotOpenFileTitledWithTheName) {
    Pick(1, 10, 5, {10, 20, 12});
    Enter(3, 1);
    const std::string file = dir.File("no such folder/t.tab");
    const Status status = Write(file);
    EXPECT_EQ(status.code, StatusCode::CannotOpenFile);
    // The range and both status texts come before the failure, no step follows, and the window
    // still closes.
    const EventLog expected{"range 0 100", "status Preparing attributes..",
                            "status Table contains 3 rows && 1 attributes + decision.\n" + file,
                            "closed"};
    EXPECT_EQ(*log, expected);
    const std::vector<StatusMessage> messages = MessagesOf(status, file);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, "Cannot open file!\nNo such file or directory");
    EXPECT_EQ(messages[0].title, file);
    EXPECT_EQ(messages[0].icon, MessageIcon::Error);
    EXPECT_FALSE(messages[0].ownedByMainWindow);
}

TEST_F(EngineTableTest, WritingChangesNeitherTheResultNorTheFrameSize) {
    Pick(9, 150, 50, {150, 150, 250});
    NewVexelRequest request;
    request.selection = Selection();
    ASSERT_TRUE(engine.BeginNewVexel(3, 1, request).Ok());
    // A copy, because GetResult points into the engine's own buffer and would otherwise be
    // compared with itself. Here 0 marks the two pixels inside the range and 255 the one outside,
    // whereas the table writes 1 for inside.
    const std::vector<uint8_t> before(engine.GetResult(), engine.GetResult() + 3);
    EXPECT_EQ(before, (std::vector<uint8_t>{0, 0, 255}));
    EXPECT_TRUE(Write(dir.File("t.tab")).Ok());
    EXPECT_EQ(std::vector<uint8_t>(engine.GetResult(), engine.GetResult() + 3), before);
    EXPECT_EQ(engine.Width(), 3);
    EXPECT_EQ(engine.Height(), 1);
}

}  // namespace
}  // namespace imbrica::test
