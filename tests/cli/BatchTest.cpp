// SPDX-License-Identifier: GPL-3.0-or-later
// imbrica-cli batch over a corpus made here: stills in nested folders, a clip, a broken file.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "tests/cli/ClipFixture.h"

namespace imbrica::test {
namespace {

namespace fs = std::filesystem;

// Every regular file below folder, as "relative path" -> contents.
std::map<std::string, std::string> Tree(const std::string& folder) {
    // A sorted map makes two trees comparable with one equality check, whatever order the
    // directory walk gives; a missing file, an extra file or a differing byte makes them unequal.
    // Folders themselves are not recorded, so an empty one goes unnoticed.
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (entry.is_regular_file()) {
            files[fs::relative(entry.path(), folder).string()] = ReadFile(entry.path().string());
        }
    }
    return files;
}

// Trailing newlines are skipped first, so the last line with text is found even when the output
// ends in "\n". For "ab\ncd\n", end is 4 and the newline before it is at 2, which gives the two
// characters "cd". Empty text, or text of newlines alone, gives "".
std::string LastLine(const std::string& text) {
    const size_t end = text.find_last_not_of('\n');
    if (end == std::string::npos) {
        return "";
    }
    const size_t start = text.rfind('\n', end);
    return text.substr(start == std::string::npos ? 0 : start + 1,
                       end - (start == std::string::npos ? 0 : start + 1) + 1);
}

// The corpus is made once and shared by the tests, which only read it and write to a TempDir of
// their own. A test that must alter its inputs copies them first, or later tests would see the
// change. Expected results mostly come from running the single-picture command on the same input,
// so the batch is checked against the command and not against stored files.
class BatchTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        dir = new TempDir;
        const std::string corpus = dir->File("corpus");
        fs::create_directories(corpus + "/sub/deeper");
        std::vector<uint8_t> a, b;
        for (int i = 0; i < 7 * 5; ++i) {
            // The casts keep the low eight bits, so larger values wrap: at i = 34, i * i is 1156
            // and is stored as 132. The two pictures get different formulas so that a result
            // written under the wrong name shows up.
            a.insert(a.end(), {uint8_t(i * 7), uint8_t(255 - i * 3), uint8_t(i * i)});
            b.insert(b.end(), {uint8_t(i * 11), uint8_t(i * 5), uint8_t(200 - i)});
        }
        WritePpm(corpus + "/a.ppm", 7, 5, a);
        WritePpm(corpus + "/sub/b.ppm", 7, 5, b);
        MakeClip(*dir, "corpus/sub/deeper/clip.avi", "avi");
        // A clip cut inside its header, and a file the folder walk does not take.
        const std::string whole = ReadFile(corpus + "/sub/deeper/clip.avi");
        // The temporary stream is closed at the end of the statement, so the bytes are on disk
        // before a test starts the command.
        std::ofstream(corpus + "/sub/broken.avi", std::ios::binary) << whole.substr(0, 300);
        std::ofstream(corpus + "/notes.txt") << "not a picture\n";
    }
    static void TearDownTestSuite() { delete dir; }

    // Without a name the folder comes back with no trailing slash, so the paths built here match,
    // character for character, those the batch writes into failures.tsv and stats.csv.
    static std::string Corpus(const std::string& name = "") {
        return dir->File("corpus") + (name.empty() ? "" : "/" + name);
    }
    // Progress goes out as plain lines on the error stream, with the summary after them; that is
    // why most tests read the summary through LastLine.
    static CliResult Batch(const std::string& out, std::vector<std::string> args) {
        std::vector<std::string> all{"batch", "--out-dir", out, "--progress=lines"};
        all.insert(all.end(), args.begin(), args.end());
        return RunCli(all);
    }

    // A pointer, because the folder is to exist only between SetUpTestSuite and TearDownTestSuite,
    // not from the start of the program.
    static TempDir* dir;
};

TempDir* BatchTest::dir = nullptr;

TEST_F(BatchTest, TablesMirrorTheInputsAndMatchTheTableCommand) {
    TempDir out;
    const std::vector<std::string> rows{"--row", "3:100:60", "--row", "8:128:100"};
    std::vector<std::string> args{"--do", "table", "--jobs", "2", Corpus()};
    args.insert(args.end(), rows.begin(), rows.end());
    const CliResult run = Batch(out.Path(), args);
    EXPECT_EQ(run.exitCode, 1) << run.err;  // the broken clip
    // The clip counts once, as no --frames is given and one table is made of it. notes.txt appears
    // in none of the three counts.
    EXPECT_EQ(LastLine(run.err), "3 done, 0 skipped, 1 failed") << run.err;

    // Read before the loop below writes expected.tab into the same folder; taken later, the tree
    // would hold a file the batch did not make.
    std::map<std::string, std::string> files = Tree(out.Path());
    files.erase(".imbrica-batch.json");
    std::map<std::string, std::string> expected;
    for (const char* name : {"a", "sub/b", "sub/deeper/clip"}) {
        const std::string input =
            Corpus(name) + (std::string(name).find("clip") != std::string::npos ? ".avi" : ".ppm");
        std::vector<std::string> table{"table", input, out.File("expected.tab")};
        table.insert(table.end(), rows.begin(), rows.end());
        ASSERT_EQ(RunCli(table).exitCode, 0);
        expected[std::string(name) + ".tab"] = ReadFile(out.File("expected.tab"));
    }
    // One failed input gives one row: the reason follows the message after a space, so that the
    // row stays on a single line.
    expected["failures.tsv"] = "input\tframe\tmessage\n" + Corpus("sub/broken.avi") +
                               "\t0\tCouldn't load the file! not a picture or video that can be "
                               "decoded\n";
    EXPECT_EQ(files, expected);
}

TEST_F(BatchTest, SweepsWriteOneCsvPerPictureMirrored) {
    TempDir out;
    const std::vector<std::string> options{"--source", "3", "--block-height", "3", "--all-shifts"};
    // A file and a folder are named here instead of the whole corpus, yet the outputs are expected
    // at the same places: a.csv and sub/b.csv, with the folder's own name kept.
    std::vector<std::string> args{"--do", "sweep", Corpus("a.ppm"), Corpus("sub")};
    args.insert(args.end(), options.begin(), options.end());
    const CliResult run = Batch(out.Path(), args);
    EXPECT_EQ(run.exitCode, 1) << run.err;  // the broken clip
    EXPECT_EQ(LastLine(run.err), "3 done, 0 skipped, 1 failed") << run.err;
    for (const char* name : {"a.ppm", "sub/b.ppm", "sub/deeper/clip.avi"}) {
        std::vector<std::string> sweep{"sweep", Corpus(name)};
        sweep.insert(sweep.end(), options.begin(), options.end());
        const CliResult alone = RunCli(sweep);
        ASSERT_EQ(alone.exitCode, 0) << alone.err;
        // Cuts only the extension: "sub/deeper/clip.avi" becomes "sub/deeper/clip".
        const std::string stem = std::string(name).substr(0, std::string(name).rfind('.'));
        EXPECT_EQ(ReadFile(out.File(stem + ".csv")), alone.out) << name;
    }
}

// The batch decodes a clip once, walking forward, and hands each frame on: every frame is the
// one the command makes of the clip itself, in a container that states its frame count and in
// one that does not (whose frames the command finds by decoding from the start).
TEST_F(BatchTest, ClipFramesGoToAFolderOfTheirOwn) {
    for (const char* container : {"avi", "mpg"}) {
        SCOPED_TRACE(container);
        TempDir in;
        const std::string clip = MakeClip(in, std::string("clip.") + container, container);
        TempDir out;
        const CliResult run =
            Batch(out.Path(), {"--do", "render", "--frames", "1:12:5", "--view", "attribute",
                               "--source", "7", "--jobs", "2", in.Path()});
        ASSERT_EQ(run.exitCode, 0) << run.err;
        std::map<std::string, std::string> files = Tree(out.Path());
        files.erase(".imbrica-batch.json");
        // failures.tsv is written even when nothing failed, and then holds the header alone.
        std::map<std::string, std::string> expected{{"failures.tsv", "input\tframe\tmessage\n"}};
        // Start 1 and step 5 give 1, 6 and 11; the next, 16, is past the bound of 12. With key
        // frames at 0, 5 and 10, each of these frames can only be decoded by way of an earlier
        // one.
        for (int frame : {1, 6, 11}) {
            ASSERT_EQ(RunCli({"render", clip, out.File("x.png"), "--frame", std::to_string(frame),
                              "--view", "attribute", "--source", "7"})
                          .exitCode,
                      0);
            char name[32];
            std::snprintf(name, sizeof name, "clip/frame-%06d.png", frame);
            expected[name] = ReadFile(out.File("x.png"));
        }
        fs::remove(out.File("x.png"));
        EXPECT_EQ(files, expected);
    }
}

// The frames the batch hands on are turned as the command turns a clip's frames, or left as
// stored when the command is asked for that.
TEST_F(BatchTest, TurnedClipFramesAreTurnedAsTheCommandTurnsThem) {
    TempDir in;
    const std::string clip = MakeTurnedClip(in, "turned.mp4");
    for (const bool stored : {false, true}) {
        SCOPED_TRACE(stored ? "stored" : "upright");
        TempDir out;
        std::vector<std::string> args{"--do",   "render",    "--frames", "1:6:2", "--format", "ppm",
                                      "--view", "attribute", "--source", "1",     clip};
        if (stored) {
            args.push_back("--stored-orientation");
        }
        const CliResult run = Batch(out.Path(), args);
        ASSERT_EQ(run.exitCode, 0) << run.err;
        for (int frame : {1, 3, 5}) {
            std::vector<std::string> render{
                "render", clip,        out.File("x.ppm"), "--frame", std::to_string(frame),
                "--view", "attribute", "--source",        "1"};
            if (stored) {
                render.push_back("--stored-orientation");
            }
            ASSERT_EQ(RunCli(render).exitCode, 0);
            char name[32];
            std::snprintf(name, sizeof name, "turned/frame-%06d.ppm", frame);
            EXPECT_EQ(ReadFile(out.File(name)), ReadFile(out.File("x.ppm"))) << name;
            // Comparing batch and command would also pass if both ignored the turn, so the size is
            // checked too. The first 9 bytes of the PPM are its magic number, width and height: 32
            // 24 as stored, 24 32 once turned.
            EXPECT_EQ(ReadFile(out.File(name)).substr(0, 9),
                      stored ? "P6\n32 24\n" : "P6\n24 32\n");
        }
    }
}

// A flag of the command is given to each picture alone: the word after it is the next input.
TEST_F(BatchTest, CommandFlagsTakeNoWordAfterThem) {
    TempDir out;
    const std::vector<std::string> view{"--double", "--view", "upper",
                                        "--source", "3",      "--all-shifts"};
    std::vector<std::string> args{"--do", "render"};
    args.insert(args.end(), view.begin(), view.end());
    // The input has to follow --all-shifts directly: if the batch took the next word as that
    // flag's value, it would be left without a picture. In the same way --double stands right
    // before --view.
    args.push_back(Corpus("a.ppm"));
    const CliResult run = Batch(out.Path(), args);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    std::vector<std::string> render{"render", Corpus("a.ppm"), out.File("expected.png")};
    render.insert(render.end(), view.begin(), view.end());
    ASSERT_EQ(RunCli(render).exitCode, 0);
    EXPECT_EQ(ReadFile(out.File("a.png")), ReadFile(out.File("expected.png")));
}

TEST_F(BatchTest, StatsGatherOneLinePerPictureInInputOrder) {
    TempDir out;
    // "10:" has no end, so the 12-frame clip gives frames 10 and 11, while the stills are still
    // taken, as frame 0. Three jobs may finish out of order, but the rows must not.
    const CliResult run = Batch(out.Path(), {"--do", "stats", "--source", "3", "--threshold", "90",
                                             "--frames", "10:", "--jobs", "3", Corpus()});
    EXPECT_EQ(run.exitCode, 1) << run.err;
    std::string expected = "input,frame,pixels,dark,lower,upper,boundary,accuracy,roughness\n";
    const std::vector<std::pair<std::string, int>> pictures{{Corpus("a.ppm"), 0},
                                                            {Corpus("sub/b.ppm"), 0},
                                                            {Corpus("sub/deeper/clip.avi"), 10},
                                                            {Corpus("sub/deeper/clip.avi"), 11}};
    for (const auto& [input, frame] : pictures) {
        const CliResult stats = RunCli({"stats", input, "--source", "3", "--threshold", "90",
                                        "--frame", std::to_string(frame)});
        ASSERT_EQ(stats.exitCode, 0) << stats.err;
        expected += input + "," + std::to_string(frame);
        for (const std::string& word : Words(stats.out)) {
            // Keeps the numbers the command prints and drops the words between them, in the order
            // of the CSV columns. The cast is needed because isdigit is undefined for negative
            // char values.
            if (!word.empty() && (std::isdigit(static_cast<unsigned char>(word[0])))) {
                expected += "," + word;
            }
        }
        expected += "\n";
    }
    // The broken clip leaves no row here; it shows only in the exit code.
    EXPECT_EQ(ReadFile(out.File("stats.csv")), expected);
}

// A second identical run does nothing and changes nothing; a changed input, other options or
// --force make pictures again.
TEST_F(BatchTest, FinishedPicturesAreSkippedUntilSomethingChanges) {
    TempDir out;
    TempDir corpus;
    fs::copy(Corpus("a.ppm"), corpus.File("a.ppm"));
    fs::copy(Corpus("sub/b.ppm"), corpus.File("b.ppm"));
    const std::vector<std::string> args{"--do", "table", "--row", "3:100:60", corpus.Path()};
    ASSERT_EQ(Batch(out.Path(), args).exitCode, 0);
    const auto first = Tree(out.Path());
    const CliResult again = Batch(out.Path(), args);
    // The whole error output is compared, not just its last line: skipped pictures print no
    // progress lines.
    EXPECT_EQ(again.err, "0 done, 2 skipped, 0 failed\n");
    // The batch's own .imbrica-batch.json is included here, so a run with nothing to do must leave
    // that unchanged as well.
    EXPECT_EQ(Tree(out.Path()), first);

    // A new modification time for b.ppm.
    const auto later = fs::last_write_time(corpus.File("b.ppm")) + std::chrono::seconds(5);
    // Only the time moves, not the contents, so b.ppm is made again but its table comes out the
    // same; the comparison with the first outputs below relies on that.
    fs::last_write_time(corpus.File("b.ppm"), later);
    EXPECT_EQ(LastLine(Batch(out.Path(), args).err), "1 done, 1 skipped, 0 failed");
    // A removed output is made again.
    fs::remove(out.File("a.tab"));
    EXPECT_EQ(LastLine(Batch(out.Path(), args).err), "1 done, 1 skipped, 0 failed");
    auto outputs = Tree(out.Path());
    auto firstOutputs = first;
    outputs.erase(".imbrica-batch.json");
    firstOutputs.erase(".imbrica-batch.json");
    EXPECT_EQ(outputs, firstOutputs);
    std::vector<std::string> forced = args;
    forced.push_back("--force");
    EXPECT_EQ(LastLine(Batch(out.Path(), forced).err), "2 done, 0 skipped, 0 failed");
    const CliResult other = Batch(out.Path(), {"--do", "table", "--row", "3:60:20", corpus.Path()});
    EXPECT_EQ(LastLine(other.err), "2 done, 0 skipped, 0 failed");
    // The count alone would not show that the new --row values reached the picture, so the table
    // must differ too.
    EXPECT_NE(ReadFile(out.File("a.tab")), first.at("a.tab"));
}

// A batch ended by SIGTERM leaves only complete outputs, and the next run finishes the rest
// into exactly the files of an uninterrupted run.
TEST_F(BatchTest, InterruptedBatchResumesToTheSameFiles) {
    TempDir corpus;
    for (int i = 0; i < 6; ++i) {
        fs::copy(Corpus("sub/deeper/clip.avi"), corpus.File("clip" + std::to_string(i) + ".avi"));
    }
    // One job writes the tables one after another, so once frame 5 of clip0 exists, frames 0 to 5
    // are there. The six-table minimum below rests on this.
    const std::vector<std::string> args{"--do",     "table",     "--jobs",     "1",
                                        "--frames", "0:",        "--row",      "1:100:100",
                                        "--row",    "9:100:100", corpus.Path()};
    TempDir reference;
    ASSERT_EQ(Batch(reference.Path(), args).exitCode, 0);
    const auto expected = Tree(reference.Path());

    TempDir out;
    // Batch waits for the command to end, so its command line is repeated here for a child that
    // can be signalled while it runs.
    std::vector<std::string> all{"batch", "--out-dir", out.Path(), "--progress=lines"};
    all.insert(all.end(), args.begin(), args.end());
    const pid_t child = StartCli(all);
    // Stopped once some of the 72 tables are written.
    for (int wait = 0; wait < 2000; ++wait) {
        if (fs::exists(out.File("clip0/frame-000005.tab"))) {
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    kill(child, SIGTERM);
    int status = 0;
    // The folder may be read only after the child has ended, or files could still change under the
    // comparison. Until this call the pid cannot be reused, so the signal above reaches no other
    // process.
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
    const auto partial = Tree(out.Path());
    size_t tables = 0;
    for (const auto& [name, content] : partial) {
        if (name != ".imbrica-batch.json") {
            // A leftover under a temporary name would fail here, and a half-written table on the
            // next line.
            ASSERT_TRUE(expected.count(name)) << name;
            EXPECT_EQ(content, expected.at(name)) << name;
            ++tables;
        }
    }
    EXPECT_GE(tables, 6u);
    // All 72 would mean the signal came too late to interrupt anything.
    EXPECT_LT(tables, 72u);

    const CliResult resumed = Batch(out.Path(), args);
    EXPECT_EQ(resumed.exitCode, 0) << resumed.err;
    EXPECT_NE(LastLine(resumed.err).find(" skipped, 0 failed"), std::string::npos);
    // The leading space matters: "62 done, 10 skipped" contains "0 skipped" but not " 0 skipped".
    // The resumed run must have kept at least one finished table.
    EXPECT_EQ(LastLine(resumed.err).find(" 0 skipped"), std::string::npos) << resumed.err;
    auto final = Tree(out.Path());
    auto reference_files = expected;
    // erase returns the number of entries removed, so this also checks that the resumed run left
    // its .imbrica-batch.json in place.
    EXPECT_EQ(final.erase(".imbrica-batch.json"), 1u);
    reference_files.erase(".imbrica-batch.json");
    EXPECT_EQ(final, reference_files);
}

}  // namespace
}  // namespace imbrica::test
