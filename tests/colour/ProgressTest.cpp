// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "tests/colour/ColourTestSupport.h"

namespace imbrica::test {
namespace {

// Records every call in order, with the thread it came from.
class RecordingProgress : public IProgress {
public:
    void SetStatusText(const std::string& text) override { events.push_back("status " + text); }
    void AddProgress(double amount) override {
        amounts.push_back(amount);
        events.push_back("add");
        // No lock guards these vectors. That is sound only while reports come from one thread,
        // which the test below requires.
        threads.push_back(std::this_thread::get_id());
    }
    // Range and step calls are recorded although none is expected, so that a stray one breaks the
    // comparison of events.
    void SetBarRange(int, int) override { events.push_back("range"); }
    void Step() override { events.push_back("step"); }

    std::vector<std::string> events;
    std::vector<double> amounts;
    std::vector<std::thread::id> threads;
};

struct ProgressCase {
    const char* name;
    int32_t width, height;
    // The pixel count divided by the block size of 16384, rounded up: 307200 / 16384 = 18.75 gives
    // 19, and 16385 pixels give 2.
    int reportsPerConversion;
    // Equals 100 * 16384 / (9 * pixels), so a partly filled last block counts as a full one. For
    // Vga the 171 reports add up to about 101.3, not 100.
    double amount;  // each report's amount, exactly as the progress window must receive it
};

class ProgressTest : public ::testing::TestWithParam<std::tuple<ProgressCase, PathCase>> {
protected:
    // A skip raised in SetUp keeps the test body from running. The settings member is already
    // constructed by then, and its destructor restores the defaults for skipped cases too.
    void SetUp() override { IMBRICA_SKIP_UNAVAILABLE_PATH(std::get<1>(GetParam())); }
    const ProgressCase& Case() const { return std::get<0>(GetParam()); }
    ScopedConversionSettings settings{std::get<1>(GetParam()).path,
                                      std::get<1>(GetParam()).threads};
};

TEST_P(ProgressTest, CreateTableReportsEachBlockInSlotOrder) {
    const ProgressCase& c = Case();
    const std::vector<uint8_t> frame(size_t(3) * c.width * c.height, 77);
    AttributeSlots slots;
    RecordingProgress progress;
    FakeUserServices services;
    CreateAttributeImages(
        frame.data(), c.width, c.height, slots, &progress, services,
        [&](int slot) { progress.events.push_back("done " + std::to_string(slot)); });

    // Each slot contributes its status text, then its reports, then its done call. A frame without
    // pixels has no reports but still yields all nine status and done pairs.
    std::vector<std::string> expected;
    for (int slot = 1; slot <= 9; ++slot) {
        expected.push_back(std::string("status ") + kAttributeSlotInfo[slot - 1].statusText);
        expected.insert(expected.end(), size_t(c.reportsPerConversion), "add");
        expected.push_back("done " + std::to_string(slot));
    }
    EXPECT_EQ(progress.events, expected);
    ASSERT_EQ(progress.amounts.size(), size_t(9 * c.reportsPerConversion));
    for (double amount : progress.amounts) {
        // Compared exactly, not within a tolerance, so even reordering the arithmetic behind the
        // amount can fail here.
        EXPECT_EQ(amount, c.amount);
    }
    for (std::thread::id id : progress.threads) {
        EXPECT_EQ(id, std::this_thread::get_id());
    }
    EXPECT_TRUE(services.messages.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Frames, ProgressTest,
    // The amounts are the shortest decimals that read back as the expected doubles.
    ::testing::Combine(::testing::Values(ProgressCase{"Vga", 640, 480, 19, 0.5925925925925926},
                                         ProgressCase{"Square100", 100, 100, 1, 18.204444444444444},
                                         ProgressCase{"OneBlock", 128, 128, 1, 11.11111111111111},
                                         ProgressCase{"OneBlockAndAPixel", 16385, 1, 2,
                                                      11.11043298409792},
                                         ProgressCase{"OnePixel", 1, 1, 1, 182044.44444444444},
                                         ProgressCase{"Empty", 0, 0, 0, 0.0},
                                         ProgressCase{"NoRows", 7, 0, 0, 0.0}),
                       ::testing::ValuesIn(AllPathCases())),
    [](const auto& info) {
        return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
    });

TEST(ProgressCountTest, VgaMakesOneHundredSeventyOneReports) {
    const std::vector<uint8_t> frame(size_t(3) * 640 * 480, 200);
    AttributeSlots slots;
    RecordingProgress progress;
    FakeUserServices services;
    CreateAttributeImages(frame.data(), 640, 480, slots, &progress, services);
    // 19 blocks for each of the nine slots.
    EXPECT_EQ(progress.amounts.size(), 171u);
}

TEST(ProgressCountTest, NoProgressObjectIsFine) {
    const std::vector<uint8_t> frame = FrameOf({{10, 20, 30}, {40, 50, 60}});
    // Slot 3 is the intensity: (10 + 20 + 30) / 3 = 20 and (40 + 50 + 60) / 3 = 50.
    EXPECT_EQ(Convert(3, frame.data(), 2, nullptr), (std::vector<uint8_t>{20, 50}));
}

}  // namespace
}  // namespace imbrica::test
