// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <string>
#include <vector>

#include "support/RunCli.h"

namespace imbrica::test {
namespace {

// Placeholders in a case's arguments, replaced by paths in the test's own folder.
constexpr const char* kPicture = "@picture";       // a 6 x 4 colour picture
// Serves both as an input to info and as the output of table, and each must report "Is a
// directory".
constexpr const char* kFolder = "@folder";         // a folder
// Opening a FIFO for reading normally blocks until a writer comes, and no test here provides one,
// so the command has to refuse it by its file type.
constexpr const char* kFifo = "@fifo";             // a named pipe: never opened
// SetUp must not create this path, because the test ends by checking that it is still absent. The
// batch cases pass the same path as their output folder.
constexpr const char* kOutput = "@output";         // a file that does not exist yet
// Its name ends in .ppm, so the output format is known and the command gets as far as the write.
// That is why these cases expect exit code 1 and not the 2 of "out.gif".
constexpr const char* kNoFolder = "@nofolder";     // a path inside a folder that does not exist
// The extension gets the name past the check of the output format, so render fails only when it
// tries to write over the folder. A folder with no extension would not reach that step.
constexpr const char* kFolderPpm = "@folder.ppm";  // a folder whose name ends in .ppm
// The extension promises a JPEG but the content is plain text, so the case shows that the content
// decides whether a file is a picture.
constexpr const char* kNotAPicture = "@notes.jpg";  // text named as a picture

// One row of the table at the end. Rows are filled by position, so a change in the order of these
// fields means changing each row as well.
struct BadInput {
    // Becomes the last part of the test's name in GoogleTest, which needs it to be unique and made
    // of letters, digits or underscores. A dash or a space here would be rejected.
    const char* name;
    // The words after the program's name, so an empty list runs the program with no arguments.
    // They are strings and not plain pointers, which lets a row join a folder and a file name, as
    // AudioFirstStream does.
    std::vector<std::string> args;
    // Each row expects 1 or 2, never 0: an input that the command should accept does not belong in
    // this table.
    int exitCode;
    // Matched as a substring, so its length sets how strict a row is. "--threshold" only asks that
    // the option is named, while "--threshold: threshold must be 0 to 255, got 256" also fixes the
    // range and the value reported.
    const char* message;  // a piece of stderr
};

// GoogleTest makes a new fixture object for each row, so each case has its own set of files and
// cannot be affected by what another case wrote.
class BadInputTest : public ::testing::TestWithParam<BadInput> {
protected:
    // Makes the files that the placeholders stand for, except the two output paths under out.ppm
    // and missing/, which have to stay absent. It runs before the test body, so the paths from
    // Resolve are ready when the command starts.
    void SetUp() override {
        std::vector<uint8_t> frame;
        // 6 x 4 is 24 pixels, and at three bytes each the frame holds 72 bytes, the size that
        // WritePpm is told below.
        for (int i = 0; i < 6 * 4; ++i) {
            // The largest i is 23, which gives 230, 85 and 161, so no value wraps around in a
            // byte. The three channels differ in each pixel, for example 0, 200, 0 at i = 0, so
            // the picture is truly in colour, as the PGM case needs.
            frame.insert(frame.end(), {uint8_t(i * 10), uint8_t(200 - i * 5), uint8_t(i * 7)});
        }
        // The crop cases depend on this size. "0,0,7,4" is one pixel wider than the picture and
        // must fail, while "0x1,0,4,3" would fit if it were read as numbers, so only its
        // hexadecimal form can be the reason for the error. A larger picture would make the first
        // case pass the crop.
        WritePpm(dir.File("picture.ppm"), 6, 4, frame);
        // The owner gets full rights, so a command that fails on this folder fails because it is a
        // folder and not because access is denied.
        mkdir(dir.File("folder").c_str(), 0700);
        mkdir(dir.File("folder.ppm").c_str(), 0700);
        // Readable and writable by the owner, so that the expected message is about the kind of
        // file and not about permissions.
        mkfifo(dir.File("fifo").c_str(), 0600);
        // The stream is a temporary, so it is closed and its text is on disk at the end of this
        // statement, before the command runs.
        std::ofstream(dir.File("notes.jpg")) << "no picture here\n";
    }

    // Turns a placeholder into a path in this test's folder. The rows are built when the tests are
    // registered, before a fixture and its folder exist, so they cannot hold the real paths
    // themselves.
    std::string Resolve(const std::string& arg) const {
        // Compares the whole argument by its text. A placeholder inside a longer word, such as
        // "--out=@picture", would therefore stay as it is, and "@folder" is not mistaken for the
        // start of "@folder.ppm".
        if (arg == kPicture)
            return dir.File("picture.ppm");
        if (arg == kFolder)
            return dir.File("folder");
        if (arg == kFifo)
            return dir.File("fifo");
        // Only names the path and creates nothing.
        if (arg == kOutput)
            return dir.File("out.ppm");
        if (arg == kNoFolder)
            return dir.File("missing/out.ppm");
        if (arg == kFolderPpm)
            return dir.File("folder.ppm");
        if (arg == kNotAPicture)
            return dir.File("notes.jpg");
        // Options, numbers and fixed paths such as /dev/full pass through unchanged. So would a
        // misspelt placeholder, which the command would then receive literally.
        return arg;
    }

    // Built together with the fixture, before SetUp, because SetUp, Resolve and the test body all
    // take their paths from it.
    TempDir dir;
};

// Runs the command once for a row and checks the exit code, the message, standard output and the
// output file. These are EXPECT checks, so one that fails does not hide the result of the others.
TEST_P(BadInputTest, GivesAClearMessageAndItsExitCode) {
    std::vector<std::string> args;
    for (const std::string& arg : GetParam().args) {
        // Works on a copy, since GetParam gives a const reference to the row.
        args.push_back(Resolve(arg));
    }
    const CliResult result = RunCli(args);
    // The command's stderr is added to the report of a failed check, which shows what was said in
    // place of the expected message.
    EXPECT_EQ(result.exitCode, GetParam().exitCode) << result.err;
    EXPECT_NE(result.err.find(GetParam().message), std::string::npos) << result.err;
    // Matters most where the output is "-": an error must not put part of a picture or a table on
    // standard output, where a pipe would take it for data.
    EXPECT_TRUE(result.out.empty()) << result.out;
    // Nothing is written: a usage error is found before any work, a failure leaves no file.
    EXPECT_FALSE(std::ifstream(dir.File("out.ppm")).good());
}

// The function at the end names each test after its row, as in
// Cases/BadInputTest.GivesAClearMessageAndItsExitCode/NoSubcommand, so that a single case can be
// picked with a filter. A new case needs only a new row, and a new placeholder also needs a branch
// in Resolve. Limits that follow from the options alone give 2: with a block width of 3 the shift
// may be 0 to 2, so 3 is a usage error. Limits that depend on the loaded picture, such as a crop
// outside its frame, give 1.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadInputTest,
    ::testing::Values(
        // Usage errors name the option and exit with 2.
        BadInput{"NoSubcommand", {}, 2, "subcommand"},
        BadInput{"UnknownSubcommand", {"frobnicate"}, 2, "subcommand"},
        BadInput{"UnknownOption", {"info", kPicture, "--bogus"}, 2, "--bogus"},
        BadInput{"MissingInput", {"info"}, 2, "INPUT"},
        BadInput{"MissingOutput", {"render", kPicture}, 2, "OUTPUT"},
        BadInput{"OutputWithoutFormat", {"render", kPicture, "out.gif"}, 2, "OUTPUT"},
        BadInput{"StandardOutputWithoutFormat", {"render", kPicture, "-"}, 2, "--format"},
        BadInput{"TableToStandardOutputWithoutFormat", {"table", kPicture, "-"}, 2, "--format"},
        BadInput{"UnknownFormat", {"render", kPicture, "-", "--format", "gif"}, 2, "--format"},
        BadInput{"FormatAgainstTheExtension",
                 {"render", kPicture, kOutput, "--format", "png"},
                 2,
                 "--format png"},
        // A file whose first stream holds no picture: the decoders say nothing, the command
        // line names the file.
        BadInput{"AudioFirstStream",
                 {"render", std::string(IMBRICA_TEST_DATA) + "/audio_only.wav", kOutput},
                 1,
                 "/audio_only.wav (its first stream is not a video picture)."},
        BadInput{"ColourPictureAsPgm",
                 {"render", kPicture, "/dev/null", "--format", "pgm"},
                 1,
                 "cannot be written as PGM"},
        BadInput{"CropWithoutValue", {"info", kPicture, "--crop"}, 2, "--crop"},
        BadInput{"CropNotNumbers", {"info", kPicture, "--crop", "a,b,c,d"}, 2, "--crop"},
        BadInput{"UnknownView", {"render", kPicture, kOutput, "--view", "sepia"}, 2, "--view"},
        BadInput{"BlockWidthAbove16",
                 {"render", kPicture, kOutput, "--block-width", "17"},
                 2,
                 "--block-width"},
        BadInput{"BlockHeightZero",
                 {"render", kPicture, kOutput, "--block-height", "0"},
                 2,
                 "--block-height: block height must be 1 to 16, got 0"},
        BadInput{"ShiftNotBelowBlock",
                 {"render", kPicture, kOutput, "--block-width", "3", "--shift-x", "3"},
                 2,
                 "--shift-x: shift x must be 0 to 2, got 3"},
        BadInput{"VerticalShiftNotBelowBlock",
                 {"render", kPicture, kOutput, "--block-height", "4", "--shift-y", "4"},
                 2,
                 "--shift-y: shift y must be 0 to 3, got 4"},
        BadInput{"UnknownAggregate",
                 {"render", kPicture, kOutput, "--view", "mosaic", "--aggregate", "mode"},
                 2,
                 "--aggregate: aggregate must be one of average, min, max, median, got 'mode'"},
        BadInput{"AllShiftsOfAMosaic",
                 {"render", kPicture, kOutput, "--view", "mosaic", "--all-shifts"},
                 2,
                 "--all-shifts: needs --view upper, lower or border"},
        BadInput{"ThresholdAbove255",
                 {"render", kPicture, kOutput, "--threshold", "256"},
                 2,
                 "--threshold: threshold must be 0 to 255, got 256"},
        BadInput{
            "ThresholdNegative",
            {"render", kPicture, kOutput, "--view", "upper", "--source", "3", "--threshold", "-1"},
            2,
            "--threshold"},
        BadInput{"ThresholdNotANumber",
                 {"render", kPicture, kOutput, "--threshold", "dark"},
                 2,
                 "--threshold"},
        BadInput{"BinsAbove32", {"bins", kPicture, "--row", "3", "--bins", "33"}, 2, "--bins"},
        BadInput{"BinsZero", {"bins", kPicture, "--row", "3", "--bins", "0"}, 2, "--bins"},
        BadInput{"BinsWithoutRow", {"bins", kPicture, "--bins", "2"}, 2, "--row"},
        BadInput{"BinsWithoutCount", {"bins", kPicture, "--row", "3"}, 2, "--bins is required"},
        BadInput{"UnknownSnap",
                 {"render", kPicture, kOutput, "--view", "new-vexel", "--snap", "sideways"},
                 2,
                 "--snap"},
        BadInput{"RowCentreAbove255",
                 {"table", kPicture, kOutput, "--row", "3:256:4"},
                 2,
                 "--row: row 3 centre must be 0 to 255, got 256"},
        BadInput{
            "RowWidthAbove128", {"table", kPicture, kOutput, "--row", "3:100:129"}, 2, "--row"},
        BadInput{"RowTen", {"table", kPicture, kOutput, "--row", "10:100:4"}, 2, "--row"},
        BadInput{"RowZero",
                 {"render", kPicture, kOutput, "--view", "new-vexel", "--row", "0:10:1"},
                 2,
                 "--row: row must be 1 to 9, got 0"},
        BadInput{"RowWithoutWidth",
                 {"stats", kPicture, "--source", "3", "--row", "3:100"},
                 2,
                 "--row: expected K:CENTRE:WIDTH"},
        BadInput{"AttributeWithoutSource",
                 {"render", kPicture, kOutput, "--view", "attribute"},
                 2,
                 "--source"},
        BadInput{"ApproximationWithoutSource",
                 {"render", kPicture, kOutput, "--view", "upper"},
                 2,
                 "--view upper: needs --source"},
        BadInput{"SourceZero",
                 {"render", kPicture, kOutput, "--view", "attribute", "--source", "0"},
                 2,
                 "--source 0: not an attribute slot"},
        BadInput{"SourceTen",
                 {"render", kPicture, kOutput, "--view", "border", "--source", "10"},
                 2,
                 "--source 10: not rgb or an attribute slot"},
        BadInput{"AttributeOfRgb",
                 {"render", kPicture, kOutput, "--view", "attribute", "--source", "rgb"},
                 2,
                 "--source rgb: not an attribute slot"},
        BadInput{"UnknownSource",
                 {"render", kPicture, kOutput, "--view", "attribute", "--source", "chroma"},
                 2,
                 "--source"},
        BadInput{"ApproximationOfRgb",
                 {"render", kPicture, kOutput, "--view", "upper", "--source", "rgb"},
                 2,
                 "--source"},
        BadInput{"StatsWithoutSource",
                 {"stats", kPicture, "--threshold", "100"},
                 2,
                 "stats: needs --source"},
        BadInput{"StatsOfRgb", {"stats", kPicture, "--source", "rgb"}, 2, "--source rgb"},
        BadInput{"StatsShiftNotBelowBlock",
                 {"stats", kPicture, "--source", "3", "--shift-y", "2"},
                 2,
                 "--shift-y"},
        BadInput{
            "StatsOfTheEntropy", {"stats", kPicture, "--source", "3", "--entropy"}, 2, "--entropy"},
        BadInput{"HistogramWithoutSource", {"histogram", kPicture}, 2, "histogram: needs --source"},
        BadInput{"HistogramSourceTen",
                 {"histogram", kPicture, "--source", "10"},
                 2,
                 "--source 10: not an attribute slot"},
        // Numbers are decimal, flags take no value, a row is picked once, and a word that
        // starts with "-" is an option unless it follows "--".
        BadInput{"BlockHeightHexadecimal",
                 {"render", kPicture, kOutput, "--block-height", "0x10"},
                 2,
                 "--block-height: expected a decimal integer"},
        BadInput{"ThresholdHexadecimal",
                 {"render", kPicture, kOutput, "--threshold", "0x10"},
                 2,
                 "--threshold"},
        BadInput{"BinsRowHexadecimal", {"bins", kPicture, "--row", "0x3"}, 2, "--row"},
        BadInput{"RowCentreHexadecimal",
                 {"table", kPicture, kOutput, "--row", "3:0x10:4"},
                 2,
                 "--row"},
        BadInput{"CropHexadecimal", {"info", kPicture, "--crop", "0x1,0,4,3"}, 2, "--crop"},
        BadInput{"DoubleGivenZero", {"info", kPicture, "--double=0"}, 2,
                 "--double: a flag takes no value"},
        BadInput{"DoubleGivenThree", {"info", kPicture, "--double=3"}, 2,
                 "--double: a flag takes no value"},
        BadInput{"AllShiftsGivenAValue",
                 {"render", kPicture, kOutput, "--all-shifts=0"},
                 2,
                 "--all-shifts: a flag takes no value"},
        // Not even the values CLI11 would take for the flag itself.
        BadInput{"DoubleGivenTrue",
                 {"info", kPicture, "--double=true"},
                 2,
                 "--double: a flag takes no value"},
        BadInput{"DoubleGivenNothing",
                 {"info", kPicture, "--double="},
                 2,
                 "--double: a flag takes no value"},
        BadInput{"KmeansGivenTrue",
                 {"render", kPicture, kOutput, "--view", "new-vexel", "--row", "1:10:4",
                  "--kmeans=true"},
                 2,
                 "--kmeans: a flag takes no value"},
        BadInput{"JsonGivenTrue",
                 {"stats", kPicture, "--source", "3", "--json=true"},
                 2,
                 "--json: a flag takes no value"},
        BadInput{"HelpGivenTrue", {"info", "--help=true"}, 2, "--help: a flag takes no value"},
        BadInput{"VersionGivenTrue", {"--version=true"}, 2, "--version: a flag takes no value"},
        BadInput{"BatchForceGivenTrue",
                 {"batch", "--do", "table", "--out-dir", kOutput, "--force=true", kPicture},
                 2,
                 "--force: a flag takes no value"},
        BadInput{"BatchCommandFlagGivenTrue",
                 {"batch", "--do", "render", "--out-dir", kOutput, "--view", "upper", "--source",
                  "3", "--all-shifts=true", kPicture},
                 2,
                 "--all-shifts: a flag takes no value"},
        BadInput{"RowPickedTwice",
                 {"table", kPicture, kOutput, "--row", "3:10:4", "--row", "3:20:4"},
                 2,
                 "row 3 is picked twice"},
        BadInput{"RowPickedTwiceForTheNewVexel",
                 {"render", kPicture, kOutput, "--view", "new-vexel", "--row", "5:10:4", "--row",
                  "2:1:1", "--row", "5:10:4"},
                 2,
                 "row 5 is picked twice"},
        BadInput{"InputStartingWithADash", {"info", "-x.jpg"}, 2, "imbrica-cli info -- -x.jpg"},
        BadInput{"FrameNegative", {"info", kPicture, "--frame", "-1"}, 2, "--frame"},
        BadInput{"BatchWithoutCommand", {"batch", "--out-dir", kOutput, kPicture}, 2, "--do"},
        BadInput{"BatchOfAnUnknownCommand",
                 {"batch", "--do", "bins", "--out-dir", kOutput, kPicture},
                 2,
                 "--do: bins not in {table,render,stats,sweep}"},
        BadInput{"BatchWithoutOutputFolder", {"batch", "--do", "table", kPicture}, 2, "--out-dir"},
        BadInput{"BatchWithoutInput", {"batch", "--do", "table", "--out-dir", kOutput}, 2, "INPUT"},
        BadInput{"BatchOptionOfAnotherCommand",
                 {"batch", "--do", "table", "--out-dir", kOutput, "--view", "rgb", kPicture},
                 2,
                 "--view is not an option of the batch or of table"},
        BadInput{"BatchJobsZero",
                 {"batch", "--do", "table", "--out-dir", kOutput, "--jobs", "0", kPicture},
                 2,
                 "--jobs"},
        BadInput{"BatchFramesBackwards",
                 {"batch", "--do", "table", "--out-dir", kOutput, "--frames", "5:2", kPicture},
                 2,
                 "--frames"},
        BadInput{"BatchFramesAndFrame",
                 {"batch", "--do", "table", "--out-dir", kOutput, "--frames", "0:", "--frame", "2",
                  kPicture},
                 2,
                 "--frames and --frame"},
        BadInput{"BatchPictureFormatOfATable",
                 {"batch", "--do", "table", "--out-dir", kOutput, "--ext", "png", kPicture},
                 2,
                 "--ext: png is not an output format of table"},
        BadInput{"BatchCommandUsageError",
                 {"batch", "--do", "render", "--out-dir", kOutput, "--view", "upper", kPicture},
                 2,
                 "--view upper: needs --source"},
        // Failures print the program's own message and exit with 1.
        BadInput{"MissingFile",
                 {"info", "/nonexistent/picture.jpg"},
                 1,
                 "Couldn't load the file!\nNo such file or directory\n"},
        BadInput{"FlagWithAValueAfterDashDashIsAFileName",
                 {"info", "--", "--double=true"},
                 1,
                 "Couldn't load the file!"},
        BadInput{"SecondFrameOfAStill",
                 {"info", kPicture, "--frame", "1"},
                 1,
                 "Frame 1 does not exist: a still picture has only frame 0."},
        BadInput{"StatsOfAMissingFile",
                 {"stats", "/nonexistent/picture.ppm", "--source", "3"},
                 1,
                 "Couldn't load the file!\nNo such file or directory\n"},
        BadInput{"FolderAsInput",
                 {"info", kFolder},
                 1,
                 "Couldn't load the file!\nIs a directory\n"},
        BadInput{"PipeAsInput",
                 {"info", kFifo},
                 1,
                 "Couldn't load the file!\na FIFO, not a regular file\n"},
        BadInput{"DeviceAsInput",
                 {"info", "/dev/zero"},
                 1,
                 "Couldn't load the file!\na character device, not a regular file\n"},
        BadInput{"NoPictureInIt",
                 {"info", kNotAPicture},
                 1,
                 "Couldn't load the file!\nnot a picture or video that can be decoded\n"},
        BadInput{"CropOutsideTheFrame",
                 {"info", kPicture, "--crop", "0,0,7,4"},
                 1,
                 "does not lie inside"},
        BadInput{"RenderIntoMissingFolder", {"render", kPicture, kNoFolder}, 1, "Cannot write"},
        BadInput{"RenderOverAFolder", {"render", kPicture, kFolderPpm}, 1, "Cannot write"},
        BadInput{"TableIntoMissingFolder",
                 {"table", kPicture, kNoFolder},
                 1,
                 "Cannot open file!\nNo such file or directory\n"},
        BadInput{"TableOverAFolder",
                 {"table", kPicture, kFolder},
                 1,
                 "Cannot open file!\nIs a directory\n"},
        BadInput{"TableOfACropOutsideTheFrame",
                 {"table", kPicture, kOutput, "--crop", "0,0,9,9"},
                 1,
                 "does not lie inside"},
        BadInput{"TableOnAFullDevice", {"table", kPicture, "/dev/full"}, 1, "Cannot write"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace imbrica::test
