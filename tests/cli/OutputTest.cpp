// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>
#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/RunCli.h"
#include "table/TableTestSupport.h"

namespace imbrica::test {
namespace {

namespace fs = std::filesystem;

// Checks what the tool writes and where: pictures as PNG or netpbm and tables as text, to files,
// pipes and devices. The parameterised test renders a known input, decodes the result to red,
// green, blue triplets whatever its format, and compares them with values computed from the same
// formulas that made the input. The replacement tests reuse that fixture's two input pictures to
// look at outputs that already exist, that cannot be written, or that are the input itself.
constexpr int kWidth = 7, kHeight = 5;

// Every name below folder, links included, relative to it and sorted.
std::vector<std::string> FilesBelow(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        names.push_back(fs::relative(entry.path(), folder).string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Blue, green, red of pixel (x, y) of the colour input.
uint8_t Channel(int x, int y, int c) {
    // Wraps above 255: (6, 4) with c = 2 gives 308, stored as 52. Neighbouring channels differ by
    // 50, so a swapped channel order shows up in the comparison.
    return uint8_t(x * 30 + y * 7 + c * 50);
}

// A picture decoded to red, green, blue triplets, by hand for netpbm and by libpng's reader.
struct Decoded {
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;
};

// Tells the format from the first bytes, not from a file name. Input that cannot be decoded gives
// a width and height of 0, which the callers' size assertions then report.
Decoded Decode(const std::string& bytes) {
    Decoded d;
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    if (bytes.rfind("\x89PNG", 0) == 0) {
        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) {
            return d;
        }
        // The format has to be set between the two read calls: PNG_IMAGE_SIZE depends on it, and
        // libpng converts a grey PNG to three channels because of it.
        image.format = PNG_FORMAT_RGB;
        d.rgb.resize(PNG_IMAGE_SIZE(image));
        if (!png_image_finish_read(&image, nullptr, d.rgb.data(), 0, nullptr)) {
            // The buffer already has its full size here, so an empty result is returned instead of
            // d.
            return {};
        }
        d.width = int(image.width);
        d.height = int(image.height);
        return d;
    }
    char kind = 0;
    int maxValue = 0, consumed = 0;
    // %n stores the number of characters read but is not counted in the return value, so a
    // complete header gives 4.
    if (std::sscanf(bytes.c_str(), "P%c %d %d %d%n", &kind, &d.width, &d.height, &maxValue,
                    &consumed) != 4 ||
        maxValue != 255 || (kind != '5' && kind != '6')) {
        return {};
    }
    const size_t channels = kind == '6' ? 3 : 1;
    // Exactly one whitespace byte separates the maximum value from the samples. A sample may
    // itself have the value of a space, so no more than one may be skipped.
    const size_t start = size_t(consumed) + 1;
    // The length must match to the byte, so both a cut-off picture and extra output after it are
    // refused.
    if (bytes.size() != start + size_t(d.width) * size_t(d.height) * channels) {
        return {};
    }
    for (size_t i = start; i < bytes.size(); i += channels) {
        for (size_t c = 0; c < 3; ++c) {
            // A grey sample is repeated three times, so P5 and P6 results compare alike.
            d.rgb.push_back(uint8_t(bytes[channels == 3 ? i + c : i]));
        }
    }
    return d;
}

// Where OUTPUT goes: a named file, or standard output as a pipe, named "-" or /dev/stdout.
enum class Target { File, Dash, DevStdout };

struct PictureCase {
    const char* name;
    std::vector<std::string> options;
    const char* fileName;  // for Target::File
    Target target;
    bool grey;  // the grey input's intensity (its grey level) rather than the colour frame
};

class PictureOutputTest : public ::testing::TestWithParam<PictureCase> {
protected:
    // Both inputs are written whichever one the case reads, which the folder count at the end of
    // the picture test relies on.
    void SetUp() override {
        std::vector<uint8_t> frame;
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                frame.insert(frame.end(), {Channel(x, y, 0), Channel(x, y, 1), Channel(x, y, 2)});
            }
        }
        WritePpm(colour, kWidth, kHeight, frame);
        // The largest value is 6 * 36 + 4 = 220, so nothing wraps.
        WriteGreyPpm(grey, kWidth, kHeight, [](int x, int y) { return x * 36 + y; });
    }

    TempDir dir;
    std::string colour = dir.File("colour.ppm");
    std::string grey = dir.File("grey.ppm");
};

TEST_P(PictureOutputTest, WritesExactlyThePicture) {
    const PictureCase& c = GetParam();
    const std::string file = dir.File(c.fileName);
    std::vector<std::string> args{"render", c.grey ? grey : colour,
                                  c.target == Target::File  ? file
                                  : c.target == Target::Dash ? "-"
                                                             : "/dev/stdout"};
    if (c.grey) {
        // Intensity is the mean of three equal channels here, so the view must give back the
        // input's own grey.
        args.insert(args.end(), {"--view", "attribute", "--source", "intensity"});
    }
    args.insert(args.end(), c.options.begin(), c.options.end());
    const CliResult result = c.target == Target::File ? RunCli(args) : RunCliIntoPipe(args);
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.err, "");
    // For a pipe the picture is all of standard output; a single stray line of text there would
    // break the decoding.
    const Decoded d = Decode(c.target == Target::File ? ReadFile(file) : result.out);
    ASSERT_EQ(d.width, kWidth);
    ASSERT_EQ(d.height, kHeight);
    std::vector<uint8_t> expected;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            if (c.grey) {
                // This overload inserts three copies of one value, a grey triplet.
                expected.insert(expected.end(), 3, uint8_t(x * 36 + y));
            } else {
                // Channel counts blue, green, red, while the decoded triplets run red, green,
                // blue, hence 2, 1, 0.
                expected.insert(expected.end(), {Channel(x, y, 2), Channel(x, y, 1), Channel(x, y, 0)});
            }
        }
    }
    EXPECT_EQ(d.rgb, expected);
    if (c.target == Target::File) {
        // The two inputs and the output.
        EXPECT_EQ(FolderEntries(dir.Path()).size(), 3u) << "a temporary file was left";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PictureOutputTest,
    ::testing::Values(PictureCase{"PpmFile", {}, "out.ppm", Target::File, false},
                      PictureCase{"PngFile", {}, "out.png", Target::File, false},
                      PictureCase{"UpperCaseExtension", {}, "OUT.PNG", Target::File, false},
                      PictureCase{"FormatForAnUnknownExtension", {"--format", "png"}, "out.img",
                                  Target::File, false},
                      PictureCase{"GreyPng", {}, "out.png", Target::File, true},
                      PictureCase{"GreyPgm", {}, "out.pgm", Target::File, true},
                      PictureCase{"GreyAsPpm", {}, "out.ppm", Target::File, true},
                      PictureCase{"PngToDash", {"--format", "png"}, "", Target::Dash, false},
                      PictureCase{"PpmToDash", {"--format", "ppm"}, "", Target::Dash, false},
                      PictureCase{"PgmToDevStdoutPipe", {"--format", "pgm"}, "", Target::DevStdout,
                                  true},
                      PictureCase{"PngToDevStdoutPipe", {"--format", "png"}, "", Target::DevStdout,
                                  false}),
    [](const auto& info) { return std::string(info.param.name); });

// An output that is the same file as an input is refused before anything is read or written:
// under the input's own name, through a hard link or a symbolic link to it, and in a batch
// whatever --force says. The input keeps its bytes and nothing else appears.
enum class Alias { SameName, HardLink, SymbolicLink };

struct OverInputCase {
    const char* name;
    // INPUT and OUTPUT follow the command's name; a batch gets --out-dir and INPUT at the end.
    std::vector<std::string> command;
    Alias alias;
};

class OutputOverInputTest : public ::testing::TestWithParam<OverInputCase> {};

TEST_P(OutputOverInputTest, IsRefusedAndTheInputKept) {
    const OverInputCase& c = GetParam();
    TempDir dir;
    fs::create_directories(dir.File("in"));
    fs::create_directories(dir.File("out"));
    const std::string input = dir.File("in/photo.png");
    WriteGreyPpm(input, 4, 3, [](int x, int y) { return x * 50 + y; });  // a PPM named .png
    const std::string original = ReadFile(input);
    // The output: the input's own name, or out/photo.png made an alias of it, which is also
    // where a batch into out/ writes the input's picture.
    std::string output = input;
    if (c.alias != Alias::SameName) {
        output = dir.File("out/photo.png");
        const int made = c.alias == Alias::HardLink ? link(input.c_str(), output.c_str())
                                                    : symlink(input.c_str(), output.c_str());
        ASSERT_EQ(made, 0);
    }
    const std::vector<std::string> before = FilesBelow(dir.Path());
    std::vector<std::string> args = c.command;
    if (args.front() == "batch") {
        args.insert(args.end(), {"--out-dir", fs::path(output).parent_path().string(), input});
    } else {
        args.insert(args.begin() + 1, {input, output});
    }
    const CliResult result = RunCli(args);
    EXPECT_EQ(result.exitCode, 2) << result.err;
    EXPECT_NE(result.err.find("The output is the input file: " + input + ".\n"), std::string::npos)
        << result.err;
    EXPECT_TRUE(ReadFile(input) == original);
    EXPECT_EQ(FilesBelow(dir.Path()), before);
}

INSTANTIATE_TEST_SUITE_P(
    Commands, OutputOverInputTest,
    ::testing::Values(
        OverInputCase{"TableOverItsInput", {"table", "--row", "3:1:1"}, Alias::SameName},
        OverInputCase{"TableThroughAHardLink", {"table"}, Alias::HardLink},
        OverInputCase{
            "TableThroughASymbolicLink", {"table", "--format", "csv"}, Alias::SymbolicLink},
        OverInputCase{"RenderOverItsInput", {"render", "--double"}, Alias::SameName},
        OverInputCase{"RenderThroughAHardLink", {"render"}, Alias::HardLink},
        OverInputCase{"RenderThroughASymbolicLink", {"render"}, Alias::SymbolicLink},
        OverInputCase{"BatchIntoTheInputsFolder",
                      {"batch", "--do", "render", "--format", "png"},
                      Alias::SameName},
        OverInputCase{"BatchForcedOverAHardLink",
                      {"batch", "--do", "render", "--format", "png", "--force"},
                      Alias::HardLink},
        OverInputCase{"BatchOverASymbolicLink", {"batch", "--do", "render"}, Alias::SymbolicLink}),
    [](const auto& info) { return std::string(info.param.name); });

// The batch's reports are outputs too: one that would go over an input, or over the list the
// inputs were read from, is refused before any work.
struct ReportCase {
    const char* name;
    const char* command;  // the batch's --do and the command's options
    const char* report;   // the input's name, where that report is written
    bool asList;          // the list of inputs rather than an input
};

class BatchReportOverInputTest : public ::testing::TestWithParam<ReportCase> {};

TEST_P(BatchReportOverInputTest, IsRefused) {
    const ReportCase& c = GetParam();
    TempDir dir;
    const std::string picture = dir.File("photo.ppm");
    WriteGreyPpm(picture, 4, 3, [](int x, int y) { return x + y; });
    const std::string clash = dir.File(c.report);
    std::vector<std::string> args{"batch", "--out-dir", dir.Path(), "--do"};
    for (const std::string& word : Words(c.command)) {
        args.push_back(word);
    }
    if (c.asList) {
        std::ofstream(clash) << picture << "\n";
        args.insert(args.end(), {"--from-list", clash});
    } else {
        fs::copy_file(picture, clash);
        args.insert(args.end(), {picture, clash});
    }
    const std::string kept = ReadFile(clash);
    const std::vector<std::string> before = FilesBelow(dir.Path());
    const CliResult result = RunCli(args);
    EXPECT_EQ(result.exitCode, 2) << result.err;
    EXPECT_NE(result.err.find("The output is the input file: " + clash + ".\n"), std::string::npos)
        << result.err;
    EXPECT_TRUE(ReadFile(clash) == kept);
    EXPECT_EQ(FilesBelow(dir.Path()), before);
}

INSTANTIATE_TEST_SUITE_P(
    Reports, BatchReportOverInputTest,
    ::testing::Values(ReportCase{"FailuresOverTheList", "table", "failures.tsv", true},
                      ReportCase{"StatsOverAnInput", "stats --source 3", "stats.csv", false},
                      ReportCase{"JournalOverAnInput", "table", ".imbrica-batch.json-journal",
                                 false}),
    [](const auto& info) { return std::string(info.param.name); });

// Runs the inherited SetUp for plain TEST_F tests. They have no parameter, so neither they nor
// SetUp may call GetParam().
class ReplacementTest : public PictureOutputTest {};

// A failed write leaves an existing picture exactly as it was, with the system's reason.
TEST_F(ReplacementTest, FullDiskKeepsTheOldPicture) {
    const std::string disk = dir.File("disk");
    TinyDisk tiny(disk, "16k");
    if (!tiny.Mounted()) {
        GTEST_SKIP() << "cannot mount a tmpfs here: " << tiny.Error();
    }
    // 128 x 128 pixels of noise, which no PNG compresses: 48 KB in either format.
    std::vector<uint8_t> noise(128 * 128 * 3);
    uint32_t state = 12345;
    for (uint8_t& byte : noise) {
        state = state * 1103515245u + 12345u;
        byte = uint8_t(state >> 24);
    }
    const std::string input = dir.File("noise.ppm");
    WritePpm(input, 128, 128, noise);
    // A file with a second hard link is rewritten in place, and is kept whole all the same.
    for (const bool linked : {false, true}) {
        for (const char* name : {"old.ppm", "old.png"}) {
            SCOPED_TRACE(std::string(name) + (linked ? " with a hard link" : ""));
            const std::string output = disk + "/" + name;
            const std::string snapshot = disk + "/snapshot";
            { std::ofstream(output, std::ios::binary) << "old picture"; }
            std::vector<std::string> entries{name};
            if (linked) {
                fs::create_hard_link(output, snapshot);
                entries = {name, "snapshot"};
            }
            const CliResult result = RunCli({"render", input, output});
            EXPECT_EQ(result.exitCode, 1);
            EXPECT_NE(result.err.find("No space left on device"), std::string::npos) << result.err;
            EXPECT_TRUE(ReadFile(output) == "old picture");
            EXPECT_EQ(FolderEntries(disk), entries);
            std::remove(output.c_str());
            std::remove(snapshot.c_str());
        }
    }
}

TEST_F(ReplacementTest, WriteErrorsAreOrdinaryFailures) {
    for (const char* format : {"png", "ppm"}) {
        // /dev/full is a Linux device on which each write fails for lack of space. Its name has no
        // extension, so the format is given explicitly.
        const CliResult result = RunCli({"render", colour, "/dev/full", "--format", format});
        EXPECT_EQ(result.exitCode, 1) << format;
        EXPECT_NE(result.err.find("Cannot write /dev/full: No space left on device"),
                  std::string::npos)
            << result.err;
    }
}

TEST_F(ReplacementTest, TableToStandardOutputIsTheTableFile) {
    const std::string file = dir.File("t.tab");
    const std::vector<std::string> rows{"--row", "3:100:40", "--row", "7:20:10"};
    std::vector<std::string> toFile{"table", colour, file},
        toPipe{"table", colour, "-", "--format", "tab"};
    toFile.insert(toFile.end(), rows.begin(), rows.end());
    toPipe.insert(toPipe.end(), rows.begin(), rows.end());
    ASSERT_EQ(RunCli(toFile).exitCode, 0);
    const CliResult piped = RunCliIntoPipe(toPipe);
    ASSERT_EQ(piped.exitCode, 0) << piped.err;
    EXPECT_EQ(piped.out, ReadFile(file));
    EXPECT_EQ(piped.out.rfind("3 35\r\n", 0), 0u);
}

}  // namespace
}  // namespace imbrica::test
