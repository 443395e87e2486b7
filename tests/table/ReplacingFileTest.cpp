/*
 * Checks a file writer that collects its bytes under a temporary name and gives them the wanted
 * name only on Commit. The tests call Open, Write and Commit in that order, directly or through
 * Save, and break the sequence off where a failure is wanted. They then judge the outcome from the
 * disk: the content under the name, the permission bits, and a folder listing that would betray a
 * leftover temporary file. Links, devices, read-only files, long names and a full disk each get a
 * case.
 */
#include "table/ReplacingFile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>

#include "support/RunCli.h"
#include "table/TableTestSupport.h"

namespace imbrica::test {
namespace {

namespace fs = std::filesystem;

// The unnamed stream is destroyed at the end of the statement, so the text is flushed and the file
// closed before the caller goes on.
void WriteText(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// The mask drops the file type and keeps the permission, set-id and sticky bits. stat follows
// links, so a link would report its target's mode.
mode_t ModeOf(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(stat(path.c_str(), &st), 0) << path;
    return st.st_mode & 07777;
}

// Stops at the first step that fails; the writer's destructor then removes what was begun.
bool Save(const std::string& name, const std::string& text) {
    CReplacingFile file;
    return file.Open(name) && file.Write(text.data(), text.size()) && file.Commit();
}

// Sets the process umask for one test.
class ScopedUmask {
public:
    // umask returns the mask it replaces, so one call both sets the new one and saves the old.
    // Nested objects unwind in reverse order, which brings back the mask from before the first.
    explicit ScopedUmask(mode_t mask) : m_old(umask(mask)) {}
    ~ScopedUmask() { umask(m_old); }

private:
    mode_t m_old;
};

class ReplacingFileTest : public ::testing::Test {
protected:
    TempDir dir;
};

TEST_F(ReplacingFileTest, NothingReachesTheNameBeforeCommit) {
    const std::string name = dir.File("t.tab");
    WriteText(name, "old");
    CReplacingFile file;
    ASSERT_TRUE(file.Open(name));
    ASSERT_TRUE(file.Write("new content", 11));
    // The temporary file sits beside the target, in the same folder.
    EXPECT_EQ(fs::path(file.WorkingPath()).parent_path(), fs::path(dir.Path()));
    EXPECT_NE(file.WorkingPath(), name);
    EXPECT_EQ(ReadFile(name), "old");
    ASSERT_TRUE(file.Commit());
    EXPECT_EQ(ReadFile(name), "new content");
    EXPECT_EQ(FolderEntries(dir.Path()), std::vector<std::string>{"t.tab"});
}

TEST_F(ReplacingFileTest, AbandonedOrDroppedFilesLeaveTheOldFileAndNoTemporary) {
    const std::string name = dir.File("t.tab");
    WriteText(name, "old");
    {
        // Each writer lives in its own block so that its destructor has run before the folder is
        // listed. The first is abandoned explicitly and must refuse further writes; the second
        // relies on the destructor alone.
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

TEST_F(ReplacingFileTest, ExistingFileKeepsItsPermissionsNewFileFollowsTheUmask) {
    ScopedUmask mask(022);
    const std::string existing = dir.File("kept.tab");
    WriteText(existing, "old");
    // 0640 differs from the 0644 that umask 022 gives a new file (0666 without 022), so finding it
    // after the save proves the mode came from the old file.
    ASSERT_EQ(chmod(existing.c_str(), 0640), 0);
    ASSERT_TRUE(Save(existing, "new"));
    EXPECT_EQ(ModeOf(existing), mode_t(0640));

    ASSERT_TRUE(Save(dir.File("fresh.tab"), "new"));
    EXPECT_EQ(ModeOf(dir.File("fresh.tab")), mode_t(0644));
    ScopedUmask strict(077);
    ASSERT_TRUE(Save(dir.File("private.tab"), "new"));
    EXPECT_EQ(ModeOf(dir.File("private.tab")), mode_t(0600));
}

TEST_F(ReplacingFileTest, SymbolicLinkStaysAndItsTargetIsReplaced) {
    fs::create_directory(dir.File("data"));
    const std::string target = dir.File("data/real.tab");
    WriteText(target, "old");
    // A relative link, resolved against the link's own folder, behind a second link.
    fs::create_symlink("data/real.tab", dir.File("link.tab"));
    fs::create_symlink(dir.File("link.tab"), dir.File("link2.tab"));
    CReplacingFile file;
    ASSERT_TRUE(file.Open(dir.File("link2.tab")));
    // Both links are followed before anything is written: link2.tab to link.tab to data/real.tab.
    // The temporary file therefore belongs in data, not beside the links.
    EXPECT_EQ(file.TargetPath(), dir.File("data/real.tab"));
    EXPECT_EQ(fs::path(file.WorkingPath()).parent_path(), fs::path(dir.File("data")));
    ASSERT_TRUE(file.Write("new", 3));
    ASSERT_TRUE(file.Commit());
    EXPECT_TRUE(fs::is_symlink(dir.File("link.tab")));
    EXPECT_TRUE(fs::is_symlink(dir.File("link2.tab")));
    EXPECT_EQ(ReadFile(target), "new");
    EXPECT_EQ(FolderEntries(dir.File("data")), std::vector<std::string>{"real.tab"});
}

TEST_F(ReplacingFileTest, DanglingLinkCreatesItsTarget) {
    fs::create_symlink("made.tab", dir.File("link.tab"));
    ASSERT_TRUE(Save(dir.File("link.tab"), "new"));
    EXPECT_TRUE(fs::is_symlink(dir.File("link.tab")));
    EXPECT_EQ(ReadFile(dir.File("made.tab")), "new");
}

TEST_F(ReplacingFileTest, LinkLoopIsRefused) {
    fs::create_symlink("b", dir.File("a"));
    fs::create_symlink("a", dir.File("b"));
    CReplacingFile file;
    EXPECT_FALSE(file.Open(dir.File("a")));
    EXPECT_EQ(file.Error(), ELOOP);
}

TEST_F(ReplacingFileTest, DeviceIsWrittenInPlaceNeverReplaced) {
    struct stat st {};
    if (stat("/dev/null", &st) != 0 || !S_ISCHR(st.st_mode)) {
        GTEST_SKIP() << "no /dev/null";
    }
    // Had Commit put a regular file under this name, the character device check below would fail.
    ASSERT_TRUE(Save("/dev/null", "discarded"));
    ASSERT_EQ(stat("/dev/null", &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode));
}

TEST_F(ReplacingFileTest, ReadOnlyFileIsRefused) {
    if (geteuid() == 0) {
        GTEST_SKIP() << "root may write any file";
    }
    const std::string name = dir.File("locked.tab");
    WriteText(name, "old");
    ASSERT_EQ(chmod(name.c_str(), 0444), 0);
    CReplacingFile file;
    // POSIX lets a read-only file be replaced by anyone who may write to its folder, so the
    // refusal has to come from Open itself.
    EXPECT_FALSE(file.Open(name));
    EXPECT_EQ(file.Error(), EACCES);
    EXPECT_EQ(ReadFile(name), "old");
}

TEST_F(ReplacingFileTest, LongNameStillGetsATemporaryName) {
    // The name has 254 characters, one short of the usual limit of 255, so a temporary name cannot
    // be the whole name plus a longer suffix.
    const std::string name = dir.File(std::string(250, 'n') + ".tab");
    ASSERT_TRUE(Save(name, "new"));
    EXPECT_EQ(ReadFile(name), "new");
    EXPECT_EQ(FolderEntries(dir.Path()).size(), 1u);
}

TEST_F(ReplacingFileTest, FullDiskFailsTheWriteAndFreesItsSpace) {
    const std::string disk = dir.File("disk");
    // Declared before the writer, so the writer is destroyed first, while the disk is still
    // mounted.
    TinyDisk tiny(disk, "8k");
    if (!tiny.Mounted()) {
        GTEST_SKIP() << "cannot mount a tmpfs here: " << tiny.Error();
    }
    const std::string big(64 * 1024, 'x');
    CReplacingFile file;
    ASSERT_TRUE(file.Open(disk + "/t.tab"));
    EXPECT_FALSE(file.Write(big.data(), big.size()));
    EXPECT_EQ(file.Error(), ENOSPC);
    EXPECT_FALSE(file.Commit());
    // The writer is still in scope here, so the failed write or the refused Commit must have
    // removed the temporary file, not the destructor.
    EXPECT_TRUE(fs::is_empty(disk));
    // The space of the abandoned file is free again: a small file fits.
    EXPECT_TRUE(Save(disk + "/t.tab", "small"));
    EXPECT_EQ(ReadFile(disk + "/t.tab"), "small");
}

}  // namespace
}  // namespace imbrica::test
