#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "support/RunCli.h"
#include "table/TableTestSupport.h"
#include "vexel/VexelEngine.h"

namespace imbrica::test {
namespace {

// The main window as the engine sees it: check states, the bin value, the attribute rows with
// their pixels, centres and widths, and a recording progress window.
class FakeTableHost : public IVexelHost {
public:
    explicit FakeTableHost(std::shared_ptr<EventLog> log) : m_log(log), services(log) {}

    int32_t BlockHeight() const override { return 4; }
    int32_t BlockWidth() const override { return 4; }
    int32_t ShiftY() const override { return 0; }
    int32_t ShiftX() const override { return 0; }
    uint8_t Threshold() const override { return 128; }
    int32_t Bins() const override { return bins; }
    bool IsChecked(ViewCheck check) const override { return checked.count(check) != 0; }
    void GetAttributeRanges(AttributeSelection& selection) const override {
        selection = AttributeSelection{};
        for (int k = 0; k < kAttributeRowCount; ++k) {
            if (!pixels[size_t(k)].empty()) {
                selection.pixels[size_t(k)] = pixels[size_t(k)].data();
                selection.ranges[size_t(k)] = RangeOfRow(centre[size_t(k)], width[size_t(k)]);
            }
        }
    }
    void ShowImage(const uint8_t*, bool) override {}
    void OnAllShifts() override {}
    void ResetVexelControls() override {}
    void EnableVexelControls(bool) override {}
    std::unique_ptr<IProgress> OpenProgress(const std::string& caption) override {
        m_log->push_back("open " + caption);
        return std::make_unique<RecordingProgress>(m_log);
    }
    IUserServices& Services() override { return services; }

    void Pick(int row, int32_t c, int32_t w, std::vector<uint8_t> values) {
        centre[size_t(row - 1)] = c;
        width[size_t(row - 1)] = w;
        pixels[size_t(row - 1)] = std::move(values);
    }

    std::shared_ptr<EventLog> m_log;
    LoggingServices services;
    std::set<ViewCheck> checked{ViewCheck::NewVexel, ViewCheck::Decision};
    int32_t bins = 4;
    std::array<std::vector<uint8_t>, kAttributeRowCount> pixels;
    std::array<int32_t, kAttributeRowCount> centre{};
    std::array<int32_t, kAttributeRowCount> width{};
};

// An engine that has entered the new vexel for a frame, as "Save Table" finds it.
class EngineTableTest : public ::testing::Test {
protected:
    void Enter(int32_t frameWidth, int32_t frameHeight) {
        engine.Attach(&host);
        engine.BeginNewVexel(frameWidth, frameHeight);
        log->clear();
        host.services.messages.clear();
    }

    TempDir dir;
    std::shared_ptr<EventLog> log = std::make_shared<EventLog>();
    FakeTableHost host{log};
    CVexelEngine engine;
};

TEST_F(EngineTableTest, ProgressWindowSeesTheStatusTextsThenTheStepsThenCloses) {
    host.Pick(2, 100, 10, std::vector<uint8_t>(100, 100));
    host.Pick(7, 30, 3, std::vector<uint8_t>(100, 0));
    Enter(10, 10);
    const std::string file = dir.File("frame 10x10.tab");
    engine.WriteDecisionTable(file);

    EventLog expected{"open ", "range 0 100", "status Preparing attributes..",
                      "status Table contains 100 rows && 2 attributes + decision.\n" + file};
    expected.insert(expected.end(), 99, "step");
    expected.push_back("closed");
    EXPECT_EQ(*log, expected);
    EXPECT_TRUE(host.services.messages.empty());
    // Row 2 holds 91 to 109, row 7 holds 27 to 32: every decision is 0.
    std::string table = "3 100\r\n";
    for (int i = 0; i < 100; ++i) {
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

TEST_P(EngineStepTest, StepsForTheEnginesFrameSize) {
    const FrameSteps& f = GetParam();
    Enter(f.width, f.height);
    engine.WriteDecisionTable(dir.File("steps.txt"));
    EXPECT_EQ(CountOf(*log, "step"), f.steps);
    EXPECT_EQ(log->back(), "closed");
    const std::string header = "1 " + std::to_string(f.width * f.height) + "\r\n";
    EXPECT_EQ(ReadFile(dir.File("steps.txt")).substr(0, header.size()), header);
}

INSTANTIATE_TEST_SUITE_P(Cases, EngineStepTest,
                         ::testing::Values(FrameSteps{10, 1, 10}, FrameSteps{10, 10, 99},
                                           FrameSteps{101, 1, 98}, FrameSteps{1, 101, 98}),
                         [](const auto& info) {
                             return std::to_string(info.param.width) + "x" +
                                    std::to_string(info.param.height);
                         });

struct CheckStates {
    const char* name;
    std::set<ViewCheck> checked;
};

class UnsnappedRangesTest : public EngineTableTest,
                            public ::testing::WithParamInterface<CheckStates> {};

// Bin value 4, centre 9 width 4 (6 to 12): "Upper" would snap to 4 to 15 and "Lower" to 8 to 11;
// K-means bins would move the bounds elsewhere. The table keeps 6 to 12 in every case.
TEST_P(UnsnappedRangesTest, SameFileWhateverTheModeBinsAndEntropySay) {
    std::vector<uint8_t> values;
    for (int v = 0; v < 24; ++v) {
        values.push_back(uint8_t(v));
    }
    std::vector<uint8_t> reversed(values.rbegin(), values.rend());
    host.Pick(1, 9, 4, values);
    host.Pick(4, 12, 4, reversed);
    host.checked = GetParam().checked;
    Enter(6, 4);
    engine.Recompute();  // the new vexel shown under these controls
    host.services.messages.clear();
    const std::string file = dir.File("snapped.tab");
    engine.WriteDecisionTable(file);
    EXPECT_TRUE(host.services.messages.empty());

    std::string expected = "3 24\r\n";
    for (int i = 0; i < 24; ++i) {
        const int a = values[size_t(i)], b = reversed[size_t(i)];
        const bool inside = 6 <= a && a <= 12 && 9 <= b && b <= 15;  // row 4: centre 12, 9..15
        expected += std::to_string(a) + " " + std::to_string(b) + (inside ? " 1\r\n" : " 0\r\n");
    }
    EXPECT_EQ(ReadFile(file), expected);
}

using V = ViewCheck;
INSTANTIATE_TEST_SUITE_P(
    Cases, UnsnappedRangesTest,
    ::testing::Values(CheckStates{"Decision", {V::NewVexel, V::Decision}},
                      CheckStates{"Upper", {V::NewVexel, V::NewUpper}},
                      CheckStates{"Lower", {V::NewVexel, V::NewLower}},
                      CheckStates{"DecisionKMeans", {V::NewVexel, V::Decision, V::KMeansBins}},
                      CheckStates{"UpperKMeans", {V::NewVexel, V::NewUpper, V::KMeansBins}},
                      CheckStates{"LowerKMeansEntropy",
                                  {V::NewVexel, V::NewLower, V::KMeansBins, V::Entropy}},
                      CheckStates{"UpperEntropy", {V::NewVexel, V::NewUpper, V::Entropy}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(EngineTableTest, FolderThatDoesNotExistReportsThenClosesTheWindow) {
    host.Pick(1, 10, 5, {10, 20, 12});
    Enter(3, 1);
    const std::string file = dir.File("no such folder/t.tab");
    engine.WriteDecisionTable(file);
    const EventLog expected{"open ",
                            "range 0 100",
                            "status Preparing attributes..",
                            "status Table contains 3 rows && 1 attributes + decision.\n" + file,
                            "message Cannot open file!",
                            "closed"};
    EXPECT_EQ(*log, expected);
    ASSERT_EQ(host.services.messages.size(), 1u);
    EXPECT_EQ(host.services.messages[0].title, file);
    EXPECT_EQ(host.services.messages[0].icon, MessageIcon::Error);
    EXPECT_FALSE(host.services.messages[0].owned);
}

TEST_F(EngineTableTest, WritingChangesNeitherTheResultNorTheFrameSize) {
    host.Pick(9, 150, 50, {150, 150, 250});
    Enter(3, 1);
    engine.Recompute();
    const std::vector<uint8_t> before(engine.GetResult(), engine.GetResult() + 3);
    engine.WriteDecisionTable(dir.File("t.tab"));
    EXPECT_EQ(std::vector<uint8_t>(engine.GetResult(), engine.GetResult() + 3), before);
    EXPECT_EQ(engine.Width(), 3);
    EXPECT_EQ(engine.Height(), 1);
}

}  // namespace
}  // namespace imbrica::test
