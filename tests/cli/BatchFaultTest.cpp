// SPDX-License-Identifier: GPL-3.0-or-later
// imbrica-cli batch against what a careless or hostile user leaves in its way: links planted in
// its folder, odd file names, lists that hold no names, outputs changed behind its back, a
// SIGKILL while its commands run, names that start with "-", a clip that lies about its length.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <thread>

#include "tests/cli/ClipFixture.h"

namespace imbrica::test {
namespace {

namespace fs = std::filesystem;

const std::vector<std::string> kRows{"--row", "3:100:60", "--row", "8:128:100"};

void WriteSmallPicture(const std::string& path, int seed) {
    std::vector<uint8_t> bgr;
    for (int i = 0; i < 6 * 5; ++i) {
        bgr.insert(bgr.end(), {uint8_t(i * 7 + seed), uint8_t(255 - i * 3), uint8_t(i * seed)});
    }
    WritePpm(path, 6, 5, bgr);
}

CliResult Batch(const std::string& out, std::vector<std::string> args) {
    std::vector<std::string> all{"batch", "--out-dir", out, "--progress=lines"};
    all.insert(all.end(), args.begin(), args.end());
    return RunCli(all);
}

std::string LastLine(const std::string& text) {
    std::istringstream in(text);
    std::string last;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty()) {
            last = line;
        }
    }
    return last;
}

// The table command's own output for one picture.
std::string TableOf(const std::string& input, const TempDir& scratch) {
    std::vector<std::string> args{"table", input, scratch.File("expected.tab")};
    args.insert(args.end(), kRows.begin(), kRows.end());
    EXPECT_EQ(RunCli(args).exitCode, 0);
    return ReadFile(scratch.File("expected.tab"));
}

// A field of failures.tsv back to its bytes.
std::string Unescaped(const std::string& field) {
    std::string text;
    for (size_t i = 0; i < field.size(); ++i) {
        if (field[i] != '\\' || i + 1 == field.size()) {
            text += field[i];
            continue;
        }
        const char c = field[++i];
        text += c == 't' ? '\t' : c == 'n' ? '\n' : c == 'r' ? '\r' : c;
    }
    return text;
}

std::vector<std::string> Split(const std::string& text, char separator) {
    std::vector<std::string> parts{""};
    for (const char c : text) {
        if (c == separator) {
            parts.emplace_back();
        } else {
            parts.back() += c;
        }
    }
    return parts;
}

bool IsSymbolicLink(const std::string& path) {
    struct stat info {};
    return lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
}

// Links planted in the output folder, at every name the batch writes and at a folder it
// writes into, lead outside it (symbolic links, and a hard link to an outside file): the files
// there keep their bytes, the links to files are replaced by the batch's own files, and the picture
// whose folder is a link fails with a message instead of writing through it.
TEST(BatchFaultTest, LinksPlantedInTheOutputFolderAreNeverWrittenThrough) {
    TempDir in;
    fs::create_directories(in.File("sub"));
    WriteSmallPicture(in.File("a.ppm"), 1);
    WriteSmallPicture(in.File("sub/b.ppm"), 2);
    std::ofstream(in.File("broken.ppm")) << "P6 not a picture";
    TempDir out;
    TempDir outside;
    fs::create_directories(outside.File("folder"));
    std::vector<std::string> names{"failures.tsv", "stats.csv", ".imbrica-batch.json",
                                   ".imbrica-batch.json-journal", "a.tab"};
    for (const std::string& name : names) {
        std::ofstream(outside.File(name)) << "keep";
        fs::create_symlink(outside.File(name), out.File(name));
    }
    fs::create_directory_symlink(outside.File("folder"), out.File("sub"));
    // A hard link shares the outside file's bytes.
    WriteSmallPicture(in.File("c.ppm"), 3);
    std::ofstream(outside.File("c.tab")) << "keep";
    fs::create_hard_link(outside.File("c.tab"), out.File("c.tab"));

    std::vector<std::string> args{"--do", "table", in.Path()};
    args.insert(args.end(), kRows.begin(), kRows.end());
    const CliResult table = Batch(out.Path(), args);
    EXPECT_EQ(table.exitCode, 1) << table.err;
    EXPECT_EQ(LastLine(table.err), "2 done, 0 skipped, 2 failed");
    const std::string failures = ReadFile(out.File("failures.tsv"));
    EXPECT_NE(failures.find(out.File("sub") + " is a symbolic link"), std::string::npos)
        << failures;
    const CliResult stats = Batch(out.Path(), {"--do", "stats", "--source", "3", in.Path()});
    EXPECT_EQ(stats.exitCode, 1) << stats.err;

    names.push_back("c.tab");
    for (const std::string& name : names) {
        EXPECT_EQ(ReadFile(outside.File(name)), "keep") << name;
        EXPECT_FALSE(IsSymbolicLink(out.File(name))) << name;
    }
    EXPECT_TRUE(fs::is_empty(outside.File("folder")));
    TempDir scratch;
    EXPECT_EQ(ReadFile(out.File("a.tab")), TableOf(in.File("a.ppm"), scratch));
    EXPECT_EQ(ReadFile(out.File("c.tab")), TableOf(in.File("c.ppm"), scratch));
    EXPECT_EQ(fs::hard_link_count(out.File("c.tab")), 1u);
}

// Every failure is one line of three fields, whatever bytes its input's name holds, and the
// name comes back from the field.
TEST(BatchFaultTest, FailuresAreOneLineEachWithTheirNamesRecoverable) {
    TempDir in;
    const std::vector<std::string> odd{"back\\slash.ppm", "cr\rhere.ppm", "caf\xe9.ppm",
                                       "line\nbreak.ppm", "tab\there.ppm"};
    for (const std::string& name : odd) {
        std::ofstream(in.File(name)) << "not a picture";
    }
    TempDir out;
    const CliResult run = Batch(out.Path(), {"--do", "stats", "--source", "3", in.Path()});
    EXPECT_EQ(run.exitCode, 1) << run.err;
    const std::string text = ReadFile(out.File("failures.tsv"));
    ASSERT_FALSE(text.empty());
    ASSERT_EQ(text.back(), '\n');
    std::vector<std::string> lines = Split(text.substr(0, text.size() - 1), '\n');
    ASSERT_EQ(lines.size(), odd.size() + 1) << text;
    EXPECT_EQ(lines[0], "input\tframe\tmessage");
    std::set<std::string> names;
    for (size_t i = 1; i < lines.size(); ++i) {
        const std::vector<std::string> fields = Split(lines[i], '\t');
        ASSERT_EQ(fields.size(), 3u) << lines[i];
        EXPECT_EQ(fields[1], "0");
        EXPECT_EQ(fields[0].find('\r'), std::string::npos);
        names.insert(Unescaped(fields[0]));
    }
    std::set<std::string> expected;
    for (const std::string& name : odd) {
        expected.insert(in.File(name));
    }
    EXPECT_EQ(names, expected);
}

struct BadList {
    const char* name;
    std::optional<std::string> content;  // none: /dev/zero
    const char* message;
};

class BatchListTest : public ::testing::TestWithParam<BadList> {};

// A list whose line no file name can be is refused before any work, naming the line; a list
// without line ends is not read further than a path can be long.
TEST_P(BatchListTest, RefusesALineNoFileNameCanBe) {
    const BadList& c = GetParam();
    TempDir in;
    WriteSmallPicture(in.File("a.ppm"), 1);
    std::string list = "/dev/zero";
    if (c.content) {
        list = in.File("list");
        std::ofstream(list, std::ios::binary) << *c.content;
    }
    TempDir out;
    const CliResult run = Batch(
        out.File("o"), {"--do", "stats", "--source", "3", "--from-list", list, in.File("a.ppm")});
    EXPECT_EQ(run.exitCode, 2) << run.err;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    EXPECT_FALSE(fs::exists(out.File("o")));
}

INSTANTIATE_TEST_SUITE_P(
    Lists, BatchListTest,
    ::testing::Values(BadList{"NulInALine", std::string("a.ppm\nb\0c.ppm\n", 14),
                              "--from-list: line 2 holds a NUL byte"},
                      BadList{"LineLongerThanAPath",
                              "a.ppm\r\n\n" + std::string(PATH_MAX, 'x') + "\n",
                              "--from-list: line 3 is longer than a path can be"},
                      BadList{"DevZero", std::nullopt, "--from-list: line 1 holds a NUL byte"}),
    [](const auto& info) { return std::string(info.param.name); });

struct OutputChange {
    const char* name;
    void (*change)(const std::string& output);
};

void Append(const std::string& output) {
    const auto time = fs::last_write_time(output);
    std::ofstream(output, std::ios::app) << "1 2 3\n";
    fs::last_write_time(output, time);
}

// The same size, other bytes, the old modification time set back.
void Overwrite(const std::string& output) {
    const auto time = fs::last_write_time(output);
    std::string text = ReadFile(output);
    text.back() = text.back() == '0' ? '1' : '0';
    std::ofstream(output, std::ios::binary | std::ios::trunc) << text;
    fs::last_write_time(output, time);
}

void Remove(const std::string& output) {
    fs::remove(output);
}

// A link to a file of the same bytes, where the output was.
void Link(const std::string& output) {
    fs::rename(output, output + ".moved");
    fs::create_symlink(output + ".moved", output);
}

class BatchOutputChangeTest : public ::testing::TestWithParam<OutputChange> {};

// An output that is not the file the batch wrote is made again, and only that one.
TEST_P(BatchOutputChangeTest, AChangedOutputIsMadeAgain) {
    TempDir in;
    WriteSmallPicture(in.File("a.ppm"), 1);
    WriteSmallPicture(in.File("b.ppm"), 2);
    TempDir out;
    std::vector<std::string> args{"--do", "table", in.Path()};
    args.insert(args.end(), kRows.begin(), kRows.end());
    ASSERT_EQ(Batch(out.Path(), args).exitCode, 0);
    const std::string made = ReadFile(out.File("a.tab"));
    GetParam().change(out.File("a.tab"));
    const CliResult again = Batch(out.Path(), args);
    EXPECT_EQ(LastLine(again.err), "1 done, 1 skipped, 0 failed") << again.err;
    EXPECT_FALSE(IsSymbolicLink(out.File("a.tab")));
    EXPECT_EQ(ReadFile(out.File("a.tab")), made);
    EXPECT_EQ(LastLine(Batch(out.Path(), args).err), "0 done, 2 skipped, 0 failed");
}

INSTANTIATE_TEST_SUITE_P(Changes, BatchOutputChangeTest,
                         ::testing::Values(OutputChange{"Appended", Append},
                                           OutputChange{"OverwrittenTimeSetBack", Overwrite},
                                           OutputChange{"Removed", Remove},
                                           OutputChange{"ReplacedByALink", Link}),
                         [](const auto& info) { return std::string(info.param.name); });

// The processes the batch has started, by their command lines.
std::map<pid_t, std::string> Children(pid_t batch) {
    std::map<pid_t, std::string> children;
    std::istringstream list(ReadFile("/proc/" + std::to_string(batch) + "/task/" +
                                     std::to_string(batch) + "/children"));
    for (pid_t pid; list >> pid;) {
        std::string line = ReadFile("/proc/" + std::to_string(pid) + "/cmdline");
        std::replace(line.begin(), line.end(), '\0', ' ');
        children[pid] = line;
    }
    return children;
}

bool Gone(pid_t pid) {
    const std::string status = ReadFile("/proc/" + std::to_string(pid) + "/stat");
    const size_t close = status.rfind(')');
    return status.empty() || (close != std::string::npos && status.substr(close + 2, 1) == "Z");
}

std::vector<std::string> ScratchFolders(const std::string& tmp) {
    std::vector<std::string> found;
    for (const auto& entry : fs::directory_iterator(tmp)) {
        found.push_back(entry.path().filename().string());
    }
    return found;
}

// A batch killed with SIGKILL while two of its commands wait to write their outputs (named
// pipes at the outputs' names, which nobody reads) and the other pictures have just finished
// (more than the journal takes before the manifest is saved whole): the waiting commands end
// with it, the finished pictures are on record, and the next run does only the other two and
// removes the scratch folder the killed run left.
TEST(BatchFaultTest, AKilledBatchTakesItsCommandsAlongAndLosesNoFinishedPicture) {
    if (!fs::exists("/proc/self/task/" + std::to_string(getpid()) + "/children")) {
        GTEST_SKIP() << "the kernel does not list a process's children in /proc";
    }
    constexpr int kFinished = 70;
    TempDir in;
    std::vector<std::string> names{"c", "d"};  // the two that wait
    for (int i = 0; i < kFinished; ++i) {
        names.push_back("p" + std::to_string(i));
    }
    for (size_t i = 0; i < names.size(); ++i) {
        WriteSmallPicture(in.File(names[i] + ".ppm"), int(i));
    }
    TempDir tmp;
    TempDir out;
    ASSERT_EQ(mkfifo(out.File("c.tab").c_str(), 0600), 0);
    ASSERT_EQ(mkfifo(out.File("d.tab").c_str(), 0600), 0);
    std::vector<std::string> args{"--do", "table", "--jobs", "4", in.Path()};
    args.insert(args.end(), kRows.begin(), kRows.end());
    std::vector<std::string> all{"batch", "--out-dir", out.Path(), "--progress=lines"};
    all.insert(all.end(), args.begin(), args.end());
    const pid_t batch = StartCli(all, {"TMPDIR=" + tmp.Path()});
    // Until the other outputs are there and their commands reaped, the two still waiting.
    auto finished = [&] {
        for (size_t i = 2; i < names.size(); ++i) {
            if (!fs::exists(out.File(names[i] + ".tab"))) {
                return false;
            }
        }
        return true;
    };
    std::map<pid_t, std::string> waiting;
    for (int wait = 0; wait < 6000; ++wait) {
        waiting = Children(batch);
        if (waiting.size() == 2 && finished()) {
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_EQ(waiting.size(), 2u);
    for (const auto& [pid, line] : waiting) {
        EXPECT_NE(line.find("-- " + in.Path()), std::string::npos) << line;
    }
    // Sooner than any save of a whole manifest that a timer would make.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    kill(batch, SIGKILL);
    int status = 0;
    waitpid(batch, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    for (const auto& [pid, line] : waiting) {
        bool gone = false;
        for (int wait = 0; wait < 2000 && !(gone = Gone(pid)); ++wait) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        EXPECT_TRUE(gone) << "still running: " << line;
    }
    ASSERT_EQ(ScratchFolders(tmp.Path()).size(), 1u);
    EXPECT_EQ(ScratchFolders(tmp.Path())[0].rfind("imbrica-batch-", 0), 0u);

    for (const char* name : {"c.tab", "d.tab"}) {
        fs::remove(out.File(name));
    }
    setenv("TMPDIR", tmp.Path().c_str(), 1);
    const CliResult resumed = Batch(out.Path(), args);
    unsetenv("TMPDIR");
    EXPECT_EQ(LastLine(resumed.err), "2 done, " + std::to_string(kFinished) + " skipped, 0 failed")
        << resumed.err;
    EXPECT_TRUE(ScratchFolders(tmp.Path()).empty());
    TempDir scratch;
    for (const std::string& name : {names[0], names[1], names[2], names.back()}) {
        EXPECT_EQ(ReadFile(out.File(name + ".tab")), TableOf(in.File(name + ".ppm"), scratch))
            << name;
    }
}

// A scratch folder that a live run holds is left alone by another run.
TEST(BatchFaultTest, AScratchFolderInUseIsLeftAlone) {
    TempDir tmp;
    fs::create_directories(tmp.File("imbrica-batch-unlocked"));
    std::ofstream(tmp.File("imbrica-batch-unlocked/lock"));
    fs::create_directories(tmp.File("imbrica-frames-nolock"));
    // Held as a live run holds its own: this process keeps the lock for the batch's run.
    fs::create_directories(tmp.File("imbrica-frames-held"));
    const int held = open(tmp.File("imbrica-frames-held/lock").c_str(), O_WRONLY | O_CREAT, 0600);
    ASSERT_GE(held, 0);
    ASSERT_EQ(flock(held, LOCK_EX), 0);
    TempDir in;
    WriteSmallPicture(in.File("a.ppm"), 1);
    TempDir out;
    setenv("TMPDIR", tmp.Path().c_str(), 1);
    const CliResult run = Batch(out.Path(), {"--do", "stats", "--source", "3", in.Path()});
    unsetenv("TMPDIR");
    EXPECT_EQ(run.exitCode, 0) << run.err;
    close(held);
    // The unlocked one is stale; the one without a lock file may be one being made.
    std::vector<std::string> left = ScratchFolders(tmp.Path());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"imbrica-frames-held", "imbrica-frames-nolock"}));
}

// Names that start with "-", for the output folder and the inputs, are names, not options.
TEST(BatchFaultTest, NamesThatStartWithADashAreNames) {
    TempDir work;
    WriteSmallPicture(work.File("-x.ppm"), 1);
    WriteSmallPicture(work.File("-y.ppm"), 2);
    std::ofstream(work.File("list")) << "-y.ppm\n";
    std::vector<std::string> args{"batch",       "--do",     "table",
                                  "--out-dir",   "-results", "--progress=lines",
                                  "--from-list", "list"};
    args.insert(args.end(), kRows.begin(), kRows.end());
    args.insert(args.end(), {"--", "-x.ppm"});
    const CliResult run = RunCliIn(work.Path(), args);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    TempDir scratch;
    EXPECT_EQ(ReadFile(work.File("-results/-x.tab")), TableOf(work.File("-x.ppm"), scratch));
    EXPECT_EQ(ReadFile(work.File("-results/-y.tab")), TableOf(work.File("-y.ppm"), scratch));
}

// An AVI clip whose headers claim 2,147,483,647 frames: the batch plans the frames the file
// holds, within an address space of 2 GiB.
TEST(BatchFaultTest, AClipThatLiesAboutItsLengthGivesTheFramesItHolds) {
    if (BuiltWithAddressSanitizer()) {
        GTEST_SKIP() << "the address sanitizer's shadow memory does not fit under a cap";
    }
    TempDir in;
    const std::string honest = MakeClip(in, "honest.avi", "avi");
    const CliResult counted = RunCli({"info", honest, "--count-frames"});
    ASSERT_EQ(counted.exitCode, 0);
    std::string bytes = ReadFile(honest);
    // The main header's total frames and the video stream header's length.
    for (const auto& [tag, offset] : {std::pair{"avih", 8 + 16}, std::pair{"strh", 8 + 32}}) {
        const size_t at = bytes.find(tag);
        ASSERT_NE(at, std::string::npos) << tag;
        bytes.replace(at + offset, 4, "\xff\xff\xff\x7f", 4);
    }
    std::ofstream(in.File("liar.avi"), std::ios::binary) << bytes;
    fs::remove(honest);
    ASSERT_EQ(RunCli({"info", in.File("liar.avi")}).out.rfind("32 24 frames 2147483647\n", 0), 0u);

    TempDir out;
    const CliResult run = RunCli({"batch", "--out-dir", out.Path(), "--progress=lines", "--do",
                                  "stats", "--source", "3", "--frames", "0:", in.Path()},
                                 uint64_t{2} << 30);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    // "WIDTH HEIGHT frames N" on the first line.
    const int64_t frames = std::stoll(Words(counted.out.substr(0, counted.out.find('\n')))[3]);
    EXPECT_EQ(LastLine(run.err), std::to_string(frames) + " done, 0 skipped, 0 failed");
    EXPECT_EQ(Split(ReadFile(out.File("stats.csv")), '\n').size(), size_t(frames) + 2);
}

}  // namespace
}  // namespace imbrica::test
