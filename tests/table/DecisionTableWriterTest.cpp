// SPDX-License-Identifier: GPL-3.0-or-later
#include "table/DecisionTableWriter.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "frame/StatusMessages.h"
#include "support/RunCli.h"
#include "table/TableTestSupport.h"

namespace imbrica::test {
namespace {

// One picked attribute row: its number (1 to 9), the centre and width of its range, and the
// attribute value of each pixel.
struct PickedRow {
    int row;
    int32_t centre;
    int32_t width;
    std::vector<uint8_t> values;
};

// The selection holds pointers into the rows' value vectors, not copies, so the rows must outlive
// it and stay unchanged. A temporary list is fine only within the full expression that uses the
// selection. Row k goes to slot k - 1, so the order of the list does not matter, and a row number
// given twice keeps the later entry.
AttributeSelection SelectionOf(const std::vector<PickedRow>& rows) {
    AttributeSelection selection;
    for (const PickedRow& r : rows) {
        selection.pixels[size_t(r.row - 1)] = r.values.data();
        selection.ranges[size_t(r.row - 1)] = RangeOfRow(r.centre, r.width);
    }
    return selection;
}

// Writes the table into a fresh folder and keeps what the write reported.
class TableFileTest : public ::testing::Test {
protected:
    // Sends progress to the log and the resulting status to the services, so a test can check the
    // steps, the messages and the return value of one write together. The log and messages pile up
    // over several calls; a test that counts them per write must clear them in between.
    bool WriteTable(const AttributeSelection& selection, int64_t pixelCount,
                    const std::string& fileName, const TableWriteOptions& options = {}) {
        RecordingProgress progress(log);
        const Status status =
            CDecisionTableWriter(selection, pixelCount).Write(fileName, progress, options);
        ReportStatus(services, status, fileName);
        return status.Ok();
    }

    TempDir dir;
    // Must stay above services, which is initialised from it.
    std::shared_ptr<EventLog> log = std::make_shared<EventLog>();
    LoggingServices services{log};
};

struct KnownTable {
    const char* name;
    std::vector<PickedRow> rows;
    // Given apart from the rows because it, not the length of the values, sets the number of
    // lines: the empty frame has one value per row and a count of 0.
    int64_t pixelCount;
    const char* expected;
};

class KnownTableTest : public TableFileTest, public ::testing::WithParamInterface<KnownTable> {};

// Beyond the bytes, this checks that success shows no message and that the table is the only entry
// in the folder, so a leftover temporary file would fail it.
TEST_P(KnownTableTest, FileHoldsExactlyTheseBytes) {
    const KnownTable& table = GetParam();
    const std::string file = dir.File("table.tab");
    ASSERT_TRUE(WriteTable(SelectionOf(table.rows), table.pixelCount, file));
    EXPECT_EQ(ReadFile(file), table.expected);
    EXPECT_TRUE(services.messages.empty());
    EXPECT_EQ(FolderEntries(dir.Path()), std::vector<std::string>{"table.tab"});
}

// The header holds the number of columns, decision included, and the number of pixels. The
// decision is 1 when every picked row's value lies in its range: in the first case the third pixel
// has 12 within 5 to 14 but 250 outside 101 to 199, hence 0. With no rows nothing can fail, so the
// decision is 1. In these cases a range ends at centre + width - 1 and starts at centre - width
// for an odd width, one higher for an even one; width 0 therefore holds nothing.
INSTANTIATE_TEST_SUITE_P(
    Cases, KnownTableTest,
    ::testing::Values(
        // Row 1 holds 5 to 14, row 9 holds 101 to 199.
        KnownTable{"WorkedExampleRows1And9",
                   {{1, 10, 5, {10, 20, 12}}, {9, 150, 50, {150, 150, 250}}},
                   3,
                   "3 3\r\n10 150 1\r\n20 150 0\r\n12 250 0\r\n"},
        KnownTable{"NoRowPickedEveryLineIsOne", {}, 3, "1 3\r\n1\r\n1\r\n1\r\n"},
        KnownTable{"WidthZeroDecidesZeroButWritesTheValues",
                   {{2, 7, 0, {7, 8, 6}}},
                   3,
                   "2 3\r\n7 0\r\n8 0\r\n6 0\r\n"},
        // Centre 127, width 128 holds 0 to 254: 255 is outside. Digit counts change at 10, 100.
        KnownTable{"ZeroAnd255WrittenPlainly",
                   {{5, 127, 128, {0, 255, 254, 9, 10, 99, 100}}},
                   7,
                   "2 7\r\n0 1\r\n255 0\r\n254 1\r\n9 1\r\n10 1\r\n99 1\r\n100 1\r\n"},
        // Centre 128, width 128 holds 1 to 255.
        KnownTable{
            "RangeOneTo255", {{3, 128, 128, {0, 255, 1}}}, 3, "2 3\r\n0 0\r\n255 1\r\n1 1\r\n"},
        // Width 1 holds centre - 1 and centre; width 2 holds centre - 1 to centre + 1.
        KnownTable{"OddAndEvenWidths",
                   {{4, 100, 1, {98, 99, 100, 101}}, {6, 100, 2, {100, 100, 100, 100}}},
                   4,
                   "3 4\r\n98 100 0\r\n99 100 1\r\n100 100 1\r\n101 100 0\r\n"},
        KnownTable{"EmptyFrameHasOnlyTheHeader", {{1, 0, 1, {0}}, {2, 0, 1, {0}}}, 0, "3 0\r\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// Random frames with every picked-row pattern, against the plain transliteration, over chunk
// sizes and thread counts that make the chunks end anywhere in the frame.
struct RandomCase {
    const char* name;
    unsigned rowMask;  // bit k - 1 picks row k
    // Chunk size in pixels, then the thread count; empty braces keep the defaults.
    TableWriteOptions options;
};

class RandomTableTest : public TableFileTest, public ::testing::WithParamInterface<RandomCase> {};

// Builds a frame from the case's mask, writes it with the case's chunks and threads, and compares
// the file with what ReferenceTable gives for the same selection.
TEST_P(RandomTableTest, MatchesThePlainFormatting) {
    // A prime, so chunk sizes above 1 leave a short last chunk: chunks of 1000 end with one of 3
    // pixels.
    constexpr int64_t kPixels = 5003;
    // The seed makes each case repeatable, and cases with the same mask and chunk size, such as
    // Row9Inline and Row9OneThread, format the same frame. The draws use % rather than the
    // standard distributions, whose results differ between libraries.
    std::mt19937 random(GetParam().rowMask * 7919u + unsigned(GetParam().options.chunkPixels));
    std::vector<PickedRow> rows;
    for (int k = 1; k <= kAttributeRowCount; ++k) {
        // For example, mask 0x0AA has bits 1, 3, 5 and 7 set and picks rows 2, 4, 6 and 8.
        if (GetParam().rowMask & (1u << (k - 1))) {
            // Centres run from 0 to 255 and widths from 0 to 128. Braces evaluate left to right,
            // so the centre is drawn before the width with any compiler.
            PickedRow row{k, int32_t(random() % 256), int32_t(random() % 129), {}};
            for (int64_t i = 0; i < kPixels; ++i) {
                // Often the range's edges and the byte's ends, otherwise anything.
                const int pick = int(random() % 8);
                // Three of the eight picks force 0, 255 or the centre; -1 marks the other five,
                // which draw a fresh byte.
                const int edge = pick == 0 ? 0 : pick == 1 ? 255 : pick == 2 ? row.centre : -1;
                row.values.push_back(uint8_t(edge >= 0 ? edge : int(random() % 256)));
            }
            rows.push_back(std::move(row));
        }
    }
    // Taken once the rows are complete, since it points into them.
    const AttributeSelection selection = SelectionOf(rows);
    const std::string file = dir.File("random.trn");
    ASSERT_TRUE(WriteTable(selection, kPixels, file, GetParam().options));
    const std::string expected = ReferenceTable(selection, kPixels);
    const std::string written = ReadFile(file);
    // The sizes are compared first, and the contents through a plain ==, so a mismatch does not
    // print two whole tables.
    ASSERT_EQ(written.size(), expected.size());
    EXPECT_TRUE(written == expected);
}

// The masks go from no row to all nine (0x1FF), and the chunks from a single pixel up. Without
// rows each line is the same three bytes, so those cases exercise the chunking with the shortest
// lines.
INSTANTIATE_TEST_SUITE_P(Cases, RandomTableTest,
                         ::testing::Values(RandomCase{"NoRowsOneChunk", 0x000, {}},
                                           RandomCase{"Row1OneChunk", 0x001, {}},
                                           RandomCase{"Row9Inline", 0x100, {7, -1}},
                                           RandomCase{"Row9OneThread", 0x100, {7, 1}},
                                           RandomCase{"Rows1And9TwoThreads", 0x101, {64, 2}},
                                           RandomCase{
                                               "AlternateRowsThreeThreads", 0x0AA, {1000, 3}},
                                           RandomCase{"AllNineRowsChunksOfOne", 0x1FF, {1, 3}},
                                           RandomCase{"AllNineRowsEightThreads", 0x1FF, {333, 8}},
                                           RandomCase{"NoRowsManyChunks", 0x000, {10, 4}}),
                         [](const auto& info) { return std::string(info.param.name); });

struct StepCase {
    int64_t pixelCount;
    // How many steps the log must hold for that many lines.
    int steps;
};

class ProgressStepTest : public TableFileTest, public ::testing::WithParamInterface<StepCase> {};

// Up to 50 lines every line steps; beyond, the double-precision accumulator ends one or two
// steps short of 100. The count and order must not depend on how the lines are formatted.
TEST_P(ProgressStepTest, StepsAsTheAccumulatorGives) {
    // The frame is one constant value, so between the runs below only the options differ, and the
    // same step count is expected from each.
    const int64_t n = GetParam().pixelCount;
    const std::vector<uint8_t> values(size_t(n), 42);
    const std::vector<PickedRow> rows{{3, 40, 3, values}};
    const AttributeSelection selection = SelectionOf(rows);
    for (const TableWriteOptions& options : {TableWriteOptions{}, TableWriteOptions{7, -1},
                                             TableWriteOptions{7, 1}, TableWriteOptions{3, 4}}) {
        // The fixture's log would otherwise still hold the steps of the previous options.
        log->clear();
        ASSERT_TRUE(WriteTable(selection, n, dir.File("steps.tab"), options));
        EXPECT_EQ(CountOf(*log, "step"), GetParam().steps) << "chunks of " << options.chunkPixels;
        // Nothing but steps, then the recording window closing.
        EXPECT_EQ(CountOf(*log, "step") + 1, int(log->size()));
    }
}

// The counts do not simply grow with the lines: 100 lines give 99 steps but 101 give 98. They come
// from accumulated rounding, so a formula with exact arithmetic would not reproduce them.
INSTANTIATE_TEST_SUITE_P(Cases, ProgressStepTest,
                         ::testing::Values(StepCase{1, 1}, StepCase{10, 10}, StepCase{50, 50},
                                           StepCase{99, 98}, StepCase{100, 99}, StepCase{101, 98},
                                           StepCase{1000, 99}),
                         [](const auto& info) {
                             // The line count becomes the case name, such as N1000, so it must be
                             // unique in the list: GoogleTest refuses duplicate names.
                             return "N" + std::to_string(info.param.pixelCount);
                         });

// The attribute count leaves the decision out, unlike the header of a text table, which says 3 for
// two attributes. The file name appears as passed in, folder included.
TEST(DecisionTableStatusTest, SummaryThenTheFileNameOnTheNextLine) {
    EXPECT_EQ(DecisionTableStatus(100, 2, "/home/me/frame.tab"),
              "Table contains 100 rows && 2 attributes + decision.\n/home/me/frame.tab");
    EXPECT_EQ(DecisionTableStatus(12000000, 0, "t.txt"),
              "Table contains 12000000 rows && 0 attributes + decision.\nt.txt");
}

struct OpenFailure {
    const char* name;
    const char* relativeName;  // inside the test folder
    const char* reason;        // the system's, on the message's next line
};

class OpenFailureTest : public TableFileTest, public ::testing::WithParamInterface<OpenFailure> {};

// A failed open must give one error message titled with the full name, no progress step, and an
// unchanged disk: the missing folder is not created, and no temporary file is left beside the
// target or inside the folder.
TEST_P(OpenFailureTest, CannotOpenFileTitledWithTheName) {
    // Made in every case, also where the name does not use it, because the listing at the end
    // expects it.
    std::filesystem::create_directory(dir.File("folder"));
    const std::string file = dir.File(GetParam().relativeName);
    EXPECT_FALSE(WriteTable(SelectionOf({{1, 10, 5, {10}}}), 1, file));
    // An ASSERT, since the next line reads the first message and must not run without one.
    ASSERT_EQ(services.messages.size(), 1u);
    const ShownMessage& m = services.messages[0];
    EXPECT_EQ(m.text, std::string("Cannot open file!\n") + GetParam().reason);
    EXPECT_EQ(m.title, file);
    EXPECT_EQ(m.icon, MessageIcon::Error);
    EXPECT_FALSE(m.owned);
    EXPECT_EQ(CountOf(*log, "step"), 0);
    EXPECT_EQ(FolderEntries(dir.Path()), std::vector<std::string>{"folder"});
    EXPECT_TRUE(std::filesystem::is_empty(dir.File("folder")));
}

// The reasons are the C library's English texts for ENOENT and EISDIR, so the suite relies on
// messages not being translated.
INSTANTIATE_TEST_SUITE_P(Cases, OpenFailureTest,
                         ::testing::Values(OpenFailure{"FolderThatDoesNotExist", "missing/t.tab",
                                                       "No such file or directory"},
                                           OpenFailure{"NameOfAFolder", "folder", "Is a directory"},
                                           OpenFailure{"FolderNamedWithASlash", "folder/",
                                                       "Is a directory"}),
                         [](const auto& info) { return std::string(info.param.name); });

// A table of about 20 KB: more than a disk of 8 KB holds.
std::vector<PickedRow> LargeRows() {
    std::vector<uint8_t> values(2000);
    for (size_t i = 0; i < values.size(); ++i) {
        // As 37 is odd, each run of 256 pixels takes every byte value once, which mixes lines of
        // different lengths. With two such columns a line averages about 10 bytes, and 2000 of
        // them about 20 KB.
        values[i] = uint8_t(i * 37 % 256);
    }
    return {{1, 128, 64, values}, {2, 50, 20, values}};
}

// The reason is asked from strerror when the test runs, so it matches the system's wording. The
// ASSERT leaves only this helper; the calling test goes on after a failure here. It expects
// exactly one message, so a test that calls it twice must clear the messages in between.
void ExpectCannotWrite(const FakeUserServices& services, const std::string& file) {
    ASSERT_EQ(services.messages.size(), 1u);
    const ShownMessage& m = services.messages[0];
    EXPECT_EQ(m.text, "Cannot write file!\n" + std::string(std::strerror(ENOSPC)));
    EXPECT_EQ(m.title, file);
    EXPECT_EQ(m.icon, MessageIcon::Error);
    EXPECT_FALSE(m.owned);
}

// The old table can survive only if it is left untouched until the new one is complete. The test
// writes once over an existing name and once to a new one, and neither may leave a partial file.
// The log is not cleared between them, so the step limit at the end applies to both writes
// together.
TEST_F(TableFileTest, FullDiskKeepsTheOldFileAndLeavesNoPartialFile) {
    const std::string disk = dir.File("disk");
    TinyDisk tiny(disk, "8k");
    // Mounting usually needs privileges, so the test is skipped where it is refused.
    if (!tiny.Mounted()) {
        GTEST_SKIP() << "cannot mount a tmpfs here: " << tiny.Error();
    }
    const std::string oldFile = disk + "/old.tab";
    { std::ofstream(oldFile, std::ios::binary) << "2 1\r\n7 1\r\n"; }
    // Kept in a variable because both writes build selections that point into it.
    const std::vector<PickedRow> rows = LargeRows();
    EXPECT_FALSE(WriteTable(SelectionOf(rows), 2000, oldFile));
    ExpectCannotWrite(services, oldFile);
    EXPECT_EQ(ReadFile(oldFile), "2 1\r\n7 1\r\n");
    EXPECT_EQ(FolderEntries(disk), std::vector<std::string>{"old.tab"});

    // A new name on the full disk leaves nothing behind either.
    services.messages.clear();
    EXPECT_FALSE(WriteTable(SelectionOf(rows), 2000, disk + "/new.tab"));
    ExpectCannotWrite(services, disk + "/new.tab");
    EXPECT_EQ(FolderEntries(disk), std::vector<std::string>{"old.tab"});

    // The steps stop with the failed write rather than run on as if it had worked.
    EXPECT_LT(CountOf(*log, "step"), 99);
}

// The device opens normally and then fails each write with ENOSPC, so this reaches the write error
// without needing a mount.
TEST_F(TableFileTest, WriteErrorOfADeviceIsReported) {
    struct stat st {};
    if (stat("/dev/full", &st) != 0 || !S_ISCHR(st.st_mode)) {
        GTEST_SKIP() << "no /dev/full";
    }
    EXPECT_FALSE(WriteTable(SelectionOf(LargeRows()), 2000, "/dev/full"));
    ExpectCannotWrite(services, "/dev/full");
    // Asked again after the write: st still holds the earlier answer, and the check is that the
    // name is still a device and was not replaced by a regular file.
    ASSERT_EQ(stat("/dev/full", &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode));
}

// The old content is 10000 bytes and the new table 19, so writing over the start without cutting
// the rest would leave a tail of x and fail the comparison.
TEST_F(TableFileTest, ReplacesAnExistingTableWhole) {
    const std::string file = dir.File("frame.tst");
    { std::ofstream(file, std::ios::binary) << std::string(10000, 'x'); }
    const std::vector<PickedRow> rows{{9, 150, 50, {150, 250}}};
    ASSERT_TRUE(WriteTable(SelectionOf(rows), 2, file));
    EXPECT_EQ(ReadFile(file), "2 2\r\n150 1\r\n250 0\r\n");
    EXPECT_EQ(FolderEntries(dir.Path()), std::vector<std::string>{"frame.tst"});
}

// The same rows as CSV and ARFF: column names of the picked slots in slot order, commas, and
// each format's line ends.
struct FormatCase {
    const char* name;
    TableFormat format;
    // The whole file, header included.
    const char* expected;
};

class TableFormatTest : public TableFileTest, public ::testing::WithParamInterface<FormatCase> {};

TEST_P(TableFormatTest, WorkedExampleInEachFormat) {
    // Row 9 is listed before row 1, yet row 1's column must come first, because the selection
    // stores rows by slot. The last 5 is the lowest level that row 1's range holds; its decision
    // is 0 because of the 250.
    const std::vector<PickedRow> rows = {{9, 150, 50, {150, 150, 250}}, {1, 10, 5, {10, 20, 5}}};
    const std::string file = dir.File("table.out");
    RecordingProgress progress(log);
    // Calls the writer directly, since WriteTable has no parameter for the format.
    ASSERT_TRUE(
        CDecisionTableWriter(SelectionOf(rows), 3, GetParam().format).Write(file, progress).Ok());
    EXPECT_EQ(ReadFile(file), GetParam().expected);
}

// Text and CSV end lines with CR LF, ARFF with LF alone. Only the text header gives counts; the
// other two name the columns, here hsi-hue for row 1 and value for row 9.
INSTANTIATE_TEST_SUITE_P(
    Cases, TableFormatTest,
    ::testing::Values(
        FormatCase{"Text", TableFormat::Text, "3 3\r\n10 150 1\r\n20 150 0\r\n5 250 0\r\n"},
        FormatCase{"Csv", TableFormat::Csv,
                   "hsi-hue,value,decision\r\n10,150,1\r\n20,150,0\r\n5,250,0\r\n"},
        FormatCase{"Arff", TableFormat::Arff,
                   "@RELATION imbrica\n\n@ATTRIBUTE hsi-hue NUMERIC\n@ATTRIBUTE value NUMERIC\n"
                   "@ATTRIBUTE decision {0,1}\n\n@DATA\n10,150,1\n20,150,0\n5,250,0\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// Random rows through the threaded chunks: the text table's lines with commas (and, for ARFF,
// LF line ends), which catches a line spelling that runs past its chunk.
TEST_F(TableFileTest, CsvAndArffLinesAreTheTextLinesRespelled) {
    // With chunks of 97 pixels this makes 42 full chunks and a last one of 25.
    constexpr int64_t kPixels = 4099;
    std::mt19937 random(17);
    std::vector<PickedRow> rows;
    for (int k : {2, 5, 6, 9}) {
        PickedRow row{k, int32_t(random() % 256), int32_t(random() % 129), {}};
        for (int64_t i = 0; i < kPixels; ++i) {
            row.values.push_back(uint8_t(random() % 256));
        }
        rows.push_back(std::move(row));
    }
    const AttributeSelection selection = SelectionOf(rows);
    std::string text = ReferenceTable(selection, kPixels);
    // Drops the text header, here the line with 5 columns and 4099 pixels, so only data lines
    // remain to be respelled.
    text.erase(0, text.find('\n') + 1);
    for (TableFormat format : {TableFormat::Csv, TableFormat::Arff}) {
        SCOPED_TRACE(TableFormatName(format));
        std::string expected = text;
        // Spaces occur in the text lines only as separators, so replacing them all gives exactly
        // the comma form.
        std::replace(expected.begin(), expected.end(), ' ', ',');
        if (format == TableFormat::Arff) {
            expected.erase(std::remove(expected.begin(), expected.end(), '\r'), expected.end());
        }
        const CDecisionTableWriter writer(selection, kPixels, format);
        const std::string file = dir.File(std::string("random.") + TableFormatName(format));
        RecordingProgress progress(log);
        ASSERT_TRUE(writer.Write(file, progress, {97, 3}).Ok());
        // The header comes from the writer itself, so this test proves only the data lines; the
        // exact headers are pinned by the worked example in each format.
        EXPECT_TRUE(ReadFile(file) == writer.HeaderLine() + expected);
    }
}

TEST(TableFormatTest, FormatOfTheNameIgnoresCase) {
    EXPECT_EQ(TableFormatOfName("a.csv"), TableFormat::Csv);
    EXPECT_EQ(TableFormatOfName("A.CSV"), TableFormat::Csv);
    EXPECT_EQ(TableFormatOfName("/x.y/b.Arff"), TableFormat::Arff);
    for (const char* name :
         {"t.tab", "t.trn", "t.tst", "t.txt", "csv", "t.csv.tab", "/dev/stdout"}) {
        EXPECT_EQ(TableFormatOfName(name), TableFormat::Text) << name;
    }
}

}  // namespace
}  // namespace imbrica::test
