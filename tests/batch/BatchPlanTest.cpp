// SPDX-License-Identifier: GPL-3.0-or-later
// The batch's plan on its own, as imbrica-cli batch and the module's runner both use it: the
// try of the options with the real command, and the record of what became of each picture
// (told here by hand, no command run) in the manifest and the reports.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "batch/BatchPlan.h"
#include "tests/support/RunCli.h"

namespace imbrica::test {
namespace {

namespace fs = std::filesystem;

// Builds a small tree of two pictures for each test and plans a batch over it. A test asks for a
// plan, tells it with Finish how each pending picture ended, writes the reports, and plans again
// with a new object over the same folders, so what carries over has gone through files.
class BatchPlanTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(dir.File("in/sub"));
        WriteGreyPpm(dir.File("in/a.ppm"), 3, 2, [](int x, int y) { return 40 * x + y; });
        WriteGreyPpm(dir.File("in/sub/b.ppm"), 2, 2, [](int x, int) { return 200 - x; });
    }

    // A plan of the pictures in "in" into "out"; the options are tried with program.
    BatchPlanStatus Plan(CBatchPlan& plan, const std::string& command,
                         std::vector<std::string> options = {},
                         const std::string& program = "/bin/true") {
        BatchRequest request;
        request.command = command;
        request.outDir = dir.File("out");
        request.inputs = {dir.File("in")};
        request.commandOptions = std::move(options);
        // The scratch folder is made here but "out" is not, so the first test can check that
        // planning left it alone.
        fs::create_directories(dir.File("scratch"));
        // /bin/true accepts whatever options it is given and exits with 0, so with the default
        // program the trial cannot reject a plan.
        return plan.Plan(request, program, dir.File("scratch"), {});
    }

    TempDir dir;
};

TEST_F(BatchPlanTest, AnOptionTheCommandDoesNotHaveIsNamedBeforeAnyWork) {
    CBatchPlan plan;
    ASSERT_EQ(Plan(plan, "table", {"--treshold", "100"}, IMBRICA_CLI), BatchPlanStatus::UsageError);
    EXPECT_TRUE(plan.Probe().usage);
    EXPECT_EQ(plan.Probe().unknownOption, "--treshold");
    // npos means that no line break was found: the message has to fit on one line.
    EXPECT_EQ(plan.Message().find('\n'), std::string::npos) << plan.Message();
    EXPECT_NE(plan.Message().find("--treshold"), std::string::npos) << plan.Message();
    EXPECT_FALSE(fs::exists(dir.File("out")));
}

TEST_F(BatchPlanTest, FinishedPicturesAreSkippedUntilTheirOutputChanges) {
    CBatchPlan plan;
    ASSERT_EQ(Plan(plan, "table"), BatchPlanStatus::Planned) << plan.Message();
    ASSERT_EQ(plan.Pending(), (std::vector<size_t>{0, 1}));
    EXPECT_EQ(plan.Pictures()[1].output, "sub/b.tab");
    EXPECT_EQ(plan.OutputBase(1), dir.File("out/sub/b"));
    // Written by hand, because no command runs here to make the output of picture 0.
    std::ofstream(dir.File("out/a.tab")) << "a table\n";
    plan.Finish(0, 0, 0, "", "");
    // Exit code 0 with signal 9 still counts as a failure, and the report names the signal.
    plan.Finish(1, 0, 9, "", "");
    ASSERT_TRUE(plan.WriteReports());
    EXPECT_EQ(ReadFile(dir.File("out/failures.tsv")),
              "input\tframe\tmessage\n" + dir.File("in/sub/b.ppm") + "\t0\t(ended by signal 9)\n");

    CBatchPlan again;
    ASSERT_EQ(Plan(again, "table"), BatchPlanStatus::Planned);
    // The failed picture 1 is pending again; only picture 0 is skipped.
    EXPECT_EQ(again.Pending(), (std::vector<size_t>{1}));
    EXPECT_EQ(again.Skipped(), 1u);
    // Five more bytes make a.tab differ from what was recorded, so picture 0 becomes pending
    // again.
    std::ofstream(dir.File("out/a.tab"), std::ios::app) << "more\n";
    CBatchPlan changed;
    ASSERT_EQ(Plan(changed, "table"), BatchPlanStatus::Planned);
    EXPECT_EQ(changed.Pending(), (std::vector<size_t>{0, 1}));
}

TEST_F(BatchPlanTest, MeasuresOfThisRunAndOfSkippedPicturesMakeStatsCsv) {
    CBatchPlan first;
    ASSERT_EQ(Plan(first, "stats"), BatchPlanStatus::Planned);
    first.Finish(0, 0, 0, "accuracy 0.5\nquality 0.25\n", "");
    first.Finish(1, 1, 0, "", "imbrica-cli: no\nRun with --help for more information.\n");
    // The program's prefix and the closing help line are both cut from stderr, which leaves "no".
    EXPECT_EQ(first.Outcome(1).message, "no");
    ASSERT_TRUE(first.WriteReports());

    CBatchPlan second;
    ASSERT_EQ(Plan(second, "stats"), BatchPlanStatus::Planned);
    ASSERT_EQ(second.Pending(), (std::vector<size_t>{1}));
    second.Finish(1, 0, 0, "accuracy 1\nquality 0.75\n", "");
    ASSERT_TRUE(second.WriteReports());
    // The second plan is never told the measures of a.ppm, so its row comes from the first run's
    // record.
    EXPECT_EQ(ReadFile(dir.File("out/stats.csv")), "input,frame,accuracy,quality\n" +
                                                       dir.File("in/a.ppm") + ",0,0.5,0.25\n" +
                                                       dir.File("in/sub/b.ppm") + ",0,1,0.75\n");
    // The success of b.ppm in the second run removes its earlier failure, leaving the header
    // alone.
    EXPECT_EQ(ReadFile(dir.File("out/failures.tsv")), "input\tframe\tmessage\n");
}

}  // namespace
}  // namespace imbrica::test
