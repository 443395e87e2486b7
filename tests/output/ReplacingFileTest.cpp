// SPDX-License-Identifier: GPL-3.0-or-later
#include "output/ReplacingFile.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

#include "output/SignalHold.h"
#include "support/RunCli.h"
#include "table/TableTestSupport.h"

namespace imbrica::test {
namespace {

namespace fs = std::filesystem;

void WriteText(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

struct stat StatOf(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(stat(path.c_str(), &st), 0) << path;
    return st;
}

mode_t ModeOf(const std::string& path) {
    return StatOf(path).st_mode & 07777;
}

bool Save(const std::string& name, const std::string& text) {
    CReplacingFile file;
    return file.Open(name) && file.Write(text.data(), text.size()) && file.Commit();
}

// Sets the process umask for one test.
class ScopedUmask {
public:
    explicit ScopedUmask(mode_t mask) : m_old(umask(mask)) {}
    ~ScopedUmask() { umask(m_old); }

private:
    mode_t m_old;
};

// Runs body in a forked child as the user nobody when the test runs as root (root may create
// files in any folder, so only another user shows a folder without write permission), or as
// the current user otherwise. The child's exit code: 0 when body returned true.
int RunAsAnotherUser(const std::function<bool()>& body) {
    const pid_t pid = fork();
    if (pid == 0) {
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) {
            _exit(3);
        }
        _exit(body() ? 0 : 1);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// The exit code of a forked child running body, or 128 + the signal that ended it.
int RunInChild(const std::function<int()>& body) {
    const pid_t pid = fork();
    if (pid == 0) {
        _exit(body());
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// A file of the text, with a second hard link beside it: a target rewritten in place.
void WriteHardLinked(const std::string& name, const std::string& other, const std::string& text) {
    WriteText(name, text);
    fs::create_hard_link(name, other);
}

// The ACL of a file as getfacl prints it without the header, or "" when that fails.
std::string AclOf(const std::string& path) {
    const CliResult result = RunProgram("getfacl", {"--omit-header", path});
    return result.exitCode == 0 ? result.out : "";
}

// The same rules must hold whether the replacement is an unnamed temporary file (O_TMPFILE)
// or, as on a file system without it, a named one.
enum class Temporary { Unnamed, Named };

class ReplacingFileTest : public ::testing::TestWithParam<Temporary> {
protected:
    void SetUp() override { CReplacingFile::SetUnnamedFilesAllowed(GetParam() == Temporary::Unnamed); }
    void TearDown() override { CReplacingFile::SetUnnamedFilesAllowed(true); }
    TempDir dir;
};

TEST_P(ReplacingFileTest, NothingReachesTheNameBeforeCommit) {
    const std::string name = dir.File("t.tab");
    WriteText(name, "old");
    CReplacingFile file;
    ASSERT_TRUE(file.Open(name));
    ASSERT_TRUE(file.Write("new content", 11));
    EXPECT_FALSE(file.InPlace());
    if (GetParam() == Temporary::Named) {
        // The temporary file sits beside the target, in the same folder.
        EXPECT_EQ(FolderEntries(dir.Path()).size(), 2u);
    } else {
        EXPECT_EQ(FolderEntries(dir.Path()), std::vector<std::string>{"t.tab"});
    }
    EXPECT_EQ(ReadFile(name), "old");
    ASSERT_TRUE(file.Commit());
    EXPECT_EQ(ReadFile(name), "new content");
    EXPECT_EQ(FolderEntries(dir.Path()), std::vector<std::string>{"t.tab"});
}

TEST_P(ReplacingFileTest, AbandonedOrDroppedFilesLeaveTheOldFileAndNoTemporary) {
    const std::string name = dir.File("t.tab");
    WriteText(name, "old");
    {
        CReplacingFile file;
        ASSERT_TRUE(file.Open(name));
        ASSERT_TRUE(file.Write("partial", 7));
        file.Abandon();
        EXPECT_FALSE(file.Write("more", 4));
    }
    {
        CReplacingFile dropped;
        ASSERT_TRUE(dropped.Open(name));
        ASSERT_TRUE(dropped.Write("partial", 7));
    }
    EXPECT_EQ(ReadFile(name), "old");
    EXPECT_EQ(FolderEntries(dir.Path()), std::vector<std::string>{"t.tab"});
}

TEST_P(ReplacingFileTest, ExistingFileKeepsItsPermissionsNewFileFollowsTheUmask) {
    ScopedUmask mask(022);
    const std::string existing = dir.File("kept.tab");
    WriteText(existing, "old");
    ASSERT_EQ(chmod(existing.c_str(), 0640), 0);
    ASSERT_TRUE(Save(existing, "new"));
    EXPECT_EQ(ModeOf(existing), mode_t(0640));

    ASSERT_TRUE(Save(dir.File("fresh.tab"), "new"));
    EXPECT_EQ(ModeOf(dir.File("fresh.tab")), mode_t(0644));
    ScopedUmask strict(077);
    ASSERT_TRUE(Save(dir.File("private.tab"), "new"));
    EXPECT_EQ(ModeOf(dir.File("private.tab")), mode_t(0600));
}

TEST_P(ReplacingFileTest, ExistingFileKeepsItsOwnerAndGroup) {
    if (geteuid() != 0) {
        GTEST_SKIP() << "only root may give a file to another owner";
    }
    const std::string name = dir.File("owned.tab");
    WriteText(name, "old");
    ASSERT_EQ(chown(name.c_str(), 65534, 65534), 0);
    ASSERT_EQ(chmod(name.c_str(), 02664), 0);  // set-group-id survives the change of owner
    ASSERT_TRUE(Save(name, "new"));
    const struct stat st = StatOf(name);
    EXPECT_EQ(st.st_uid, uid_t(65534));
    EXPECT_EQ(st.st_gid, gid_t(65534));
    EXPECT_EQ(st.st_mode & 07777, mode_t(02664));
    EXPECT_EQ(ReadFile(name), "new");
}

TEST_P(ReplacingFileTest, SymbolicLinkStaysAndItsTargetIsReplaced) {
    fs::create_directory(dir.File("data"));
    const std::string target = dir.File("data/real.tab");
    WriteText(target, "old");
    // A relative link, resolved against the link's own folder, behind a second link.
    fs::create_symlink("data/real.tab", dir.File("link.tab"));
    fs::create_symlink(dir.File("link.tab"), dir.File("link2.tab"));
    CReplacingFile file;
    ASSERT_TRUE(file.Open(dir.File("link2.tab")));
    ASSERT_TRUE(file.Write("new", 3));
    // The replacement is made beside the link's final target, not beside the links.
    EXPECT_EQ(FolderEntries(dir.File("data")).size(), GetParam() == Temporary::Named ? 2u : 1u);
    EXPECT_EQ(FolderEntries(dir.Path()).size(), 3u);
    ASSERT_TRUE(file.Commit());
    EXPECT_TRUE(fs::is_symlink(dir.File("link.tab")));
    EXPECT_TRUE(fs::is_symlink(dir.File("link2.tab")));
    EXPECT_EQ(ReadFile(target), "new");
    EXPECT_EQ(FolderEntries(dir.File("data")), std::vector<std::string>{"real.tab"});
}

TEST_P(ReplacingFileTest, FullDiskFailsTheWriteAndKeepsTheOldFile) {
    const std::string disk = dir.File("disk");
    TinyDisk tiny(disk, "16k");
    if (!tiny.Mounted()) {
        GTEST_SKIP() << "cannot mount a tmpfs here: " << tiny.Error();
    }
    const std::string name = disk + "/t.tab";
    WriteText(name, "old");
    const std::string big(64 * 1024, 'x');
    CReplacingFile file;
    ASSERT_TRUE(file.Open(name));
    EXPECT_FALSE(file.Write(big.data(), big.size()));
    EXPECT_EQ(file.Error(), ENOSPC);
    EXPECT_FALSE(file.Commit());
    EXPECT_EQ(ReadFile(name), "old");
    EXPECT_EQ(FolderEntries(disk), std::vector<std::string>{"t.tab"});
    // The space of the abandoned file is free again: a small file fits.
    EXPECT_TRUE(Save(name, "small"));
    EXPECT_EQ(ReadFile(name), "small");
}

// A save ended by a signal half-way leaves the old file and nothing else, whether it replaces
// the file or rewrites a hard-linked one in place.
TEST_P(ReplacingFileTest, SaveEndedBySignalLeavesNothingBehind) {
    const std::string name = dir.File("t.tab");
    WriteText(name, "old");
    for (const bool linked : {false, true}) {
        std::vector<std::string> entries{"t.tab"};
        if (linked) {
            fs::create_hard_link(name, dir.File("snapshot.tab"));
            entries = {"snapshot.tab", "t.tab"};
        }
        for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
            SCOPED_TRACE(std::string(strsignal(signal)) + (linked ? ", hard-linked" : ""));
            int ready[2];
            ASSERT_EQ(pipe(ready), 0);
            const pid_t pid = fork();
            if (pid == 0) {
                close(ready[0]);
                CReplacingFile file;
                const std::string part(1 << 20, 'p');
                if (!file.Open(name) || !file.Write(part.data(), part.size())) {
                    _exit(2);
                }
                (void)!write(ready[1], "w", 1);
                for (;;) {
                    pause();
                }
            }
            close(ready[1]);
            char byte = 0;
            ASSERT_EQ(read(ready[0], &byte, 1), 1) << "the child could not start its save";
            close(ready[0]);
            // While the save runs, a named temporary file is visible; an unnamed one is not.
            EXPECT_EQ(FolderEntries(dir.Path()).size(),
                      entries.size() + (GetParam() == Temporary::Named ? 1 : 0));
            ASSERT_EQ(kill(pid, signal), 0);
            int status = 0;
            ASSERT_EQ(waitpid(pid, &status, 0), pid);
            ASSERT_TRUE(WIFSIGNALED(status)) << status;
            EXPECT_EQ(WTERMSIG(status), signal);
            EXPECT_EQ(ReadFile(name), "old");
            EXPECT_EQ(FolderEntries(dir.Path()), entries);
        }
    }
}

// A file with two hard links is rewritten in place, so both names keep showing one file, but
// only at Commit: until then the new bytes are in a temporary file beside it.
TEST_P(ReplacingFileTest, HardLinkedFileChangesOnlyAtCommitAndStaysOneFile) {
    const std::string name = dir.File("t.tab"), other = dir.File("snapshot.tab");
    WriteHardLinked(name, other, "the old content, longer than the new");
    CReplacingFile file;
    ASSERT_TRUE(file.Open(name));
    EXPECT_TRUE(file.InPlace());
    ASSERT_TRUE(file.Write("new content", 11));
    EXPECT_EQ(ReadFile(name), "the old content, longer than the new");
    // The temporary file sits beside the file.
    EXPECT_EQ(FolderEntries(dir.Path()).size(), GetParam() == Temporary::Named ? 3u : 2u);
    ASSERT_TRUE(file.Commit());
    EXPECT_EQ(ReadFile(name), "new content");
    EXPECT_EQ(ReadFile(other), "new content");
    EXPECT_EQ(StatOf(name).st_ino, StatOf(other).st_ino);
    EXPECT_EQ(StatOf(name).st_nlink, nlink_t(2));
    EXPECT_EQ(FolderEntries(dir.Path()), (std::vector<std::string>{"snapshot.tab", "t.tab"}));

    // Dropped before Commit, nothing of it reaches the file.
    CReplacingFile dropped;
    ASSERT_TRUE(dropped.Open(other));
    ASSERT_TRUE(dropped.Write("partial", 7));
    dropped.Abandon();
    EXPECT_EQ(ReadFile(name), "new content");
    EXPECT_EQ(FolderEntries(dir.Path()), (std::vector<std::string>{"snapshot.tab", "t.tab"}));
}

// On a full disk a hard-linked file keeps its old content whole: when the temporary file does
// not fit, and when it fits but the file's new length cannot be reserved (by fallocate, or by
// the free space where the file system cannot reserve).
TEST_P(ReplacingFileTest, FullDiskLeavesAHardLinkedFileWhole) {
    const std::string disk = dir.File("disk");
    TinyDisk tiny(disk, "64k");
    if (!tiny.Mounted()) {
        GTEST_SKIP() << "cannot mount a tmpfs here: " << tiny.Error();
    }
    const std::string name = disk + "/t.tab", other = disk + "/snapshot.tab";
    WriteHardLinked(name, other, "old");
    const std::vector<std::string> links{"snapshot.tab", "t.tab"};

    const std::string huge(96 * 1024, 'h');
    CReplacingFile tooBig;
    ASSERT_TRUE(tooBig.Open(name));
    EXPECT_FALSE(tooBig.Write(huge.data(), huge.size()));
    EXPECT_EQ(tooBig.Error(), ENOSPC);
    EXPECT_EQ(ReadFile(name), "old");
    EXPECT_EQ(FolderEntries(disk), links);

    // 40 KB fit once, in the temporary file, but not a second time in the target.
    const std::string big(40 * 1024, 'b');
    for (const bool fallocate : {true, false}) {
        SCOPED_TRACE(fallocate ? "reserved by fallocate" : "free space checked");
        CReplacingFile::SetFallocateAllowed(fallocate);
        CReplacingFile file;
        ASSERT_TRUE(file.Open(name));
        ASSERT_TRUE(file.Write(big.data(), big.size()));
        EXPECT_FALSE(file.Commit());
        CReplacingFile::SetFallocateAllowed(true);
        EXPECT_EQ(file.Error(), ENOSPC);
        EXPECT_EQ(ReadFile(name), "old");
        EXPECT_EQ(ReadFile(other), "old");
        EXPECT_EQ(FolderEntries(disk), links);
    }
    // What fits is written, and the links stay one file.
    EXPECT_TRUE(Save(name, std::string(8 * 1024, 's')));
    EXPECT_EQ(ReadFile(other), std::string(8 * 1024, 's'));
}

// SIGTERM arriving in the middle of the copy into a hard-linked file ends the process only once
// the copy is whole, and then as the signal would have (with no temporary file left).
TEST_P(ReplacingFileTest, SignalDuringTheInPlaceCopyWaitsForItsEnd) {
    const std::string name = dir.File("t.tab"), other = dir.File("snapshot.tab");
    WriteHardLinked(name, other, "old");
    std::string content(9 << 20, 'n');  // several pieces of the copy
    content.back() = 'e';
    const int code = RunInChild([&] {
        CReplacingFile::SetCopyChunkHook([] {
            static bool raised = false;
            if (!raised) {
                raised = true;
                raise(SIGTERM);
            }
        });
        CReplacingFile file;
        const bool saved =
            file.Open(name) && file.Write(content.data(), content.size()) && file.Commit();
        return saved ? 0 : 1;  // reached only if the signal was lost
    });
    EXPECT_EQ(code, 128 + SIGTERM);
    EXPECT_TRUE(ReadFile(other) == content);
    EXPECT_EQ(FolderEntries(dir.Path()), (std::vector<std::string>{"snapshot.tab", "t.tab"}));
}

// A replacement and an in-place rewrite both keep the file's ACL (an entry for another user,
// whose mask is the mode's group bits) and its other extended attributes; a file without an ACL
// gets none from the folder's default ACL.
TEST_P(ReplacingFileTest, AclAndExtendedAttributesAreKept) {
    ScopedUmask mask(022);
    const std::string plain = dir.File("t.tab"), linked = dir.File("linked.tab");
    WriteText(plain, "old");
    WriteHardLinked(linked, dir.File("snapshot.tab"), "old");
    for (const std::string& name : {plain, linked}) {
        ASSERT_EQ(chmod(name.c_str(), 0644), 0);
        const CliResult set = RunProgram("setfacl", {"-m", "u:nobody:rw-", name});
        if (set.exitCode == 127) {
            GTEST_SKIP() << "setfacl is not installed (the acl package)";
        }
        if (set.exitCode != 0) {
            GTEST_SKIP() << "this file system keeps no ACL: " << set.err;
        }
        if (setxattr(name.c_str(), "user.origin", "camera", 6, 0) != 0) {
            GTEST_SKIP() << "this file system keeps no user attributes: " << strerror(errno);
        }
    }
    const std::string acl = AclOf(plain);
    ASSERT_NE(acl.find("user:nobody:rw-"), std::string::npos) << acl;
    ASSERT_NE(acl.find("group::r--"), std::string::npos) << acl;
    const mode_t mode = ModeOf(plain);  // 0664: the group bits show the mask
    for (const std::string& name : {plain, linked}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(Save(name, "new"));
        EXPECT_EQ(ReadFile(name), "new");
        EXPECT_EQ(AclOf(name), acl);
        EXPECT_EQ(ModeOf(name), mode);
        char value[16] = {};
        EXPECT_EQ(getxattr(name.c_str(), "user.origin", value, sizeof value), 6);
        EXPECT_EQ(std::string(value), "camera");
    }

    const std::string folder = dir.File("shared");
    fs::create_directory(folder);
    const std::string bare = folder + "/bare.tab";
    WriteText(bare, "old");
    ASSERT_EQ(chmod(bare.c_str(), 0640), 0);
    const std::string bareAcl = AclOf(bare);
    ASSERT_EQ(RunProgram("setfacl", {"-d", "-m", "u:nobody:rwx", folder}).exitCode, 0);
    ASSERT_TRUE(Save(bare, "new"));
    EXPECT_EQ(AclOf(bare), bareAcl);
    EXPECT_EQ(ModeOf(bare), mode_t(0640));
}

INSTANTIATE_TEST_SUITE_P(Temporaries, ReplacingFileTest,
                         ::testing::Values(Temporary::Unnamed, Temporary::Named),
                         [](const auto& info) {
                             return info.param == Temporary::Unnamed ? "Unnamed" : "Named";
                         });

class ReplacingFileTargetTest : public ::testing::Test {
protected:
    TempDir dir;
};

TEST_F(ReplacingFileTargetTest, DanglingLinkCreatesItsTarget) {
    fs::create_symlink("made.tab", dir.File("link.tab"));
    ASSERT_TRUE(Save(dir.File("link.tab"), "new"));
    EXPECT_TRUE(fs::is_symlink(dir.File("link.tab")));
    EXPECT_EQ(ReadFile(dir.File("made.tab")), "new");
}

TEST_F(ReplacingFileTargetTest, LinkLoopIsRefused) {
    fs::create_symlink("b", dir.File("a"));
    fs::create_symlink("a", dir.File("b"));
    CReplacingFile file;
    EXPECT_FALSE(file.Open(dir.File("a")));
    EXPECT_EQ(file.Error(), ELOOP);
}

TEST_F(ReplacingFileTargetTest, DeviceIsWrittenInPlaceNeverReplaced) {
    struct stat st {};
    if (stat("/dev/null", &st) != 0 || !S_ISCHR(st.st_mode)) {
        GTEST_SKIP() << "no /dev/null";
    }
    ASSERT_TRUE(Save("/dev/null", "discarded"));
    ASSERT_EQ(stat("/dev/null", &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode));
}

TEST_F(ReplacingFileTargetTest, FullDeviceReportsTheSystemsReason) {
    CReplacingFile file;
    ASSERT_TRUE(file.Open("/dev/full"));
    EXPECT_TRUE(file.InPlace());
    EXPECT_FALSE(file.Write("x", 1));
    EXPECT_EQ(file.Error(), ENOSPC);
}

// Names that stand for an open descriptor write that descriptor: a pipe (which has no file
// name to reopen) or a redirected file, whose offset is kept.
TEST_F(ReplacingFileTargetTest, DescriptorNamesWriteTheDescriptor) {
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    for (const char* prefix : {"/dev/fd/", "/proc/self/fd/"}) {
        ASSERT_TRUE(Save(prefix + std::to_string(ends[1]), "piped"));
        char buffer[16] = {};
        ASSERT_EQ(read(ends[0], buffer, sizeof buffer), 5);
        EXPECT_EQ(std::string(buffer, 5), "piped");
    }
    close(ends[0]);
    close(ends[1]);

    const std::string log = dir.File("log.txt");
    const int fd = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, "head ", 5), 5);
    ASSERT_TRUE(Save("/dev/fd/" + std::to_string(fd), "tail"));
    close(fd);
    EXPECT_EQ(ReadFile(log), "head tail");
}

TEST_F(ReplacingFileTargetTest, ClosedDescriptorIsRefused) {
    CReplacingFile file;
    EXPECT_FALSE(file.Open("/dev/fd/987"));
    EXPECT_EQ(file.Error(), EBADF);
}

// A file that rename cannot replace but that may be written is written in place: in a folder
// without write permission (directly or as the target of a link), or with several hard links.
TEST_F(ReplacingFileTargetTest, UnreplaceableButWritableFileIsWrittenInPlace) {
    ASSERT_EQ(chmod(dir.Path().c_str(), 0755), 0);
    const std::string locked = dir.File("locked");
    const std::string open = dir.File("open");
    fs::create_directory(locked);
    fs::create_directory(open);
    const std::string name = locked + "/t.tab";
    WriteText(name, "old old old");
    ASSERT_EQ(chmod(name.c_str(), 0666), 0);
    ASSERT_EQ(chmod(open.c_str(), 0777), 0);
    fs::create_symlink(name, open + "/link.tab");
    ASSERT_EQ(chmod(locked.c_str(), 0555), 0);

    const int code = RunAsAnotherUser([&] {
        if (access(locked.c_str(), W_OK) == 0) {
            return false;  // the folder would take new files: nothing shown
        }
        CReplacingFile file;
        return file.Open(name) && file.InPlace() && file.Write("new", 3) && file.Commit() &&
               ReadFile(name) == "new" && Save(open + "/link.tab", "linked") &&
               ReadFile(name) == "linked";
    });
    EXPECT_EQ(code, 0);
    EXPECT_EQ(ReadFile(name), "linked");
    EXPECT_EQ(FolderEntries(locked), std::vector<std::string>{"t.tab"});
    EXPECT_TRUE(fs::is_symlink(open + "/link.tab"));

    // A new file in that folder cannot be made at all.
    const int refused = RunAsAnotherUser([&] {
        CReplacingFile file;
        return !file.Open(locked + "/new.tab") && file.Error() == EACCES;
    });
    EXPECT_EQ(refused, 0);

    const std::string first = open + "/first.tab", second = open + "/second.tab";
    WriteText(first, "old");
    fs::create_hard_link(first, second);
    CReplacingFile file;
    ASSERT_TRUE(file.Open(second));
    EXPECT_TRUE(file.InPlace());
    ASSERT_TRUE(file.Write("shared", 6));
    ASSERT_TRUE(file.Commit());
    EXPECT_EQ(ReadFile(first), "shared");
    EXPECT_EQ(StatOf(first).st_ino, StatOf(second).st_ino);
    ASSERT_EQ(chmod(locked.c_str(), 0755), 0);  // so the folder can be removed
}

// A second writer of a hard-linked file waits while another holds its lock, and gives up,
// with the old content whole, once the wait is over.
TEST_F(ReplacingFileTargetTest, SecondWriterWaitsForTheLock) {
    const std::string name = dir.File("t.tab"), other = dir.File("snapshot.tab");
    WriteHardLinked(name, other, "old");
    const int holder = open(other.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(holder, 0);
    ASSERT_EQ(flock(holder, LOCK_EX), 0);

    CReplacingFile::SetLockWait(std::chrono::milliseconds(50));
    CReplacingFile refused;
    ASSERT_TRUE(refused.Open(name));
    ASSERT_TRUE(refused.Write("refused", 7));
    EXPECT_FALSE(refused.Commit());
    CReplacingFile::SetLockWait(std::chrono::seconds(30));
    EXPECT_EQ(refused.Error(), EWOULDBLOCK);
    EXPECT_EQ(ReadFile(name), "old");

    bool saved = false;
    std::thread writer([&] { saved = Save(name, "second writer"); });
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(ReadFile(name), "old");  // the writer is still waiting
    close(holder);
    writer.join();
    EXPECT_TRUE(saved);
    EXPECT_EQ(ReadFile(other), "second writer");
    EXPECT_EQ(FolderEntries(dir.Path()), (std::vector<std::string>{"snapshot.tab", "t.tab"}));
}

// A held signal is acted on when the hold ends, an ignored one stays ignored, and nested holds
// release only at the last.
TEST(SignalHoldTest, HeldSignalsAreActedOnWhenTheHoldEnds) {
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    const int code = RunInChild([&] {
        {
            CSignalHold outer;
            {
                CSignalHold inner;
                raise(SIGTERM);
            }
            (void)!write(ends[1], "a", 1);  // alive past the inner hold
        }
        return 0;
    });
    close(ends[1]);
    char byte = 0;
    EXPECT_EQ(read(ends[0], &byte, 1), 1);
    close(ends[0]);
    EXPECT_EQ(code, 128 + SIGTERM);

    const int ignored = RunInChild([] {
        signal(SIGHUP, SIG_IGN);
        {
            CSignalHold hold;
            raise(SIGHUP);
        }
        raise(SIGHUP);
        return 7;
    });
    EXPECT_EQ(ignored, 7);
}

// In a folder that takes no new file, the new content waits in the system's temporary folder,
// on another file system here, and is copied across; on a full disk the old content stays.
TEST_F(ReplacingFileTargetTest, TemporaryElsewhereIsCopiedAcrossOrTheOldFileKept) {
    ASSERT_EQ(chmod(dir.Path().c_str(), 0755), 0);
    const std::string disk = dir.File("disk");
    TinyDisk tiny(disk, "64k");
    if (!tiny.Mounted()) {
        GTEST_SKIP() << "cannot mount a tmpfs here: " << tiny.Error();
    }
    const std::string locked = disk + "/locked";
    fs::create_directory(locked);
    const std::string name = locked + "/t.tab";
    WriteText(name, "old");
    ASSERT_EQ(chmod(name.c_str(), 0666), 0);
    ASSERT_EQ(chmod(locked.c_str(), 0555), 0);
    const std::string fits(40 * 1024, 'f'), tooBig(96 * 1024, 'b');
    const int code = RunAsAnotherUser([&] {
        if (access(locked.c_str(), W_OK) == 0) {
            return false;  // the folder would take new files: nothing shown
        }
        CReplacingFile big;
        const bool refused = big.Open(name) && big.InPlace() &&
                             big.Write(tooBig.data(), tooBig.size()) && !big.Commit() &&
                             big.Error() == ENOSPC && ReadFile(name) == "old";
        return refused && Save(name, fits) && ReadFile(name) == fits;
    });
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(ReadFile(name) == fits);
    EXPECT_EQ(FolderEntries(locked), std::vector<std::string>{"t.tab"});
    ASSERT_EQ(chmod(locked.c_str(), 0755), 0);
}

TEST_F(ReplacingFileTargetTest, ReadOnlyFileIsRefused) {
    const std::string name = dir.File("locked.tab");
    WriteText(name, "old");
    ASSERT_EQ(chmod(name.c_str(), 0444), 0);
    ASSERT_EQ(chmod(dir.Path().c_str(), 0755), 0);
    const int code = RunAsAnotherUser([&] {
        CReplacingFile file;
        return !file.Open(name) && file.Error() == EACCES;
    });
    EXPECT_EQ(code, 0);
    EXPECT_EQ(ReadFile(name), "old");
}

TEST_F(ReplacingFileTargetTest, LongNameStillGetsATemporaryName) {
    CReplacingFile::SetUnnamedFilesAllowed(false);
    const std::string name = dir.File(std::string(250, 'n') + ".tab");
    const bool saved = Save(name, "new");
    CReplacingFile::SetUnnamedFilesAllowed(true);
    ASSERT_TRUE(saved);
    EXPECT_EQ(ReadFile(name), "new");
    EXPECT_EQ(FolderEntries(dir.Path()).size(), 1u);
}

}  // namespace
}  // namespace imbrica::test
