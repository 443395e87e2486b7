// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <sys/stat.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace imbrica {

// A file written so that it takes the place of a named file only once it is complete.
//
// The bytes go to a fresh file in the target's folder (so the final rename is atomic and never
// crosses a file system): an unnamed one (O_TMPFILE) where the file system offers it, which
// nothing can leave behind, otherwise a hidden temporary name that is removed on failure and
// on SIGINT, SIGTERM or SIGHUP. Commit flushes it to the disk, gives it a name and renames it
// over the target. A file that is dropped, or whose write, flush or rename fails, leaves an
// existing file at the name with its old content and no partial file behind.
//
// The replacement keeps what the user had: an existing file's permission bits, its extended
// attributes (its ACL among them) as far as the process may set them, and its owner and group
// as far as the process may set them; a new file gets 0666 less the umask.
//
// A name that is a symbolic link (or a chain of them) is followed: the file the link leads to
// is replaced and the link stays, as a user who saves "through" a link expects.
//
// A regular file that rename cannot replace but that may be written is rewritten in place,
// keeping its inode (and so its links, owner, mode, ACL and attributes): one with more than one
// hard link (replacing would split them), or one in a folder that takes no new file. The new
// content still goes whole into a temporary file first (beside the target where its folder
// takes one, else in $TMPDIR or /tmp); only Commit touches the target:
// - it takes an exclusive flock on the target, waiting for another writer to finish its copy
//   (30 seconds at most, then EWOULDBLOCK and the old content kept);
// - it reserves the new length (fallocate, keeping the size; where the file system cannot,
//   it checks the free space), so a full disk fails with ENOSPC before the first byte changes;
// - it copies the content over the old and cuts off the rest, with SIGINT, SIGTERM and SIGHUP
//   held until the copy is whole (CSignalHold), then flushes the file to the disk.
// Only what no process can hold off (SIGKILL, a power loss, a disk failing in the middle of
// the copy) can leave such a file partly rewritten.
//
// Other targets are written directly, as a plain save would write them:
// - a name that is not a regular file (a device, a FIFO);
// - an open descriptor named as a file (/dev/stdout, /dev/fd/N, /proc/self/fd/N): the
//   descriptor itself is written, whatever it is (a pipe, a terminal, a redirected file).
class CReplacingFile {
public:
    CReplacingFile() = default;
    ~CReplacingFile();
    CReplacingFile(const CReplacingFile&) = delete;
    CReplacingFile& operator=(const CReplacingFile&) = delete;

    // Prepares to write fileName. False, with Error() set, when the name cannot be written: a
    // folder that does not exist, a read-only file, a folder named as the file, a new file in
    // a folder where no file can be created.
    bool Open(const std::string& fileName);

    // Appends size bytes. False, with Error() set, when the system refuses them (a full disk,
    // an I/O error, a file size limit); the file is then abandoned.
    bool Write(const void* data, size_t size);

    // Flushes the file to the disk and puts it in the target's place. False, with Error() set,
    // when that fails; the file is then abandoned.
    bool Commit();

    // Drops what was written; a replaced target is left as it was.
    void Abandon();

    // The errno value of the last failure, 0 when there was none.
    int Error() const { return m_nError; }
    // Whether the target itself is rewritten (no replacement): in place after a temporary copy,
    // or directly.
    bool InPlace() const {
        return m_eMode == Mode::InPlace || m_eMode == Mode::Descriptor || m_eMode == Mode::CopyBack;
    }

    // Whether unnamed temporary files are tried at all (the default). Off, every temporary file
    // takes the path of a file system without O_TMPFILE: tests use it to see that path.
    static void SetUnnamedFilesAllowed(bool allowed);
    // Whether an in-place rewrite reserves its length with fallocate (the default). Off, it
    // checks the free space as on a file system without fallocate: tests use it.
    static void SetFallocateAllowed(bool allowed);
    // How long an in-place rewrite waits for another writer's lock (30 seconds unless set).
    static void SetLockWait(std::chrono::milliseconds wait);
    // A function called after each piece of an in-place copy (none unless set): tests use it
    // to act in the middle of the copy.
    static void SetCopyChunkHook(void (*hook)());

private:
    // Unnamed, Named: a replacement being written; InPlace, Descriptor: the target written
    // directly; CopyBack: a temporary file copied into the target at Commit.
    enum class Mode { Closed, Unnamed, Named, InPlace, Descriptor, CopyBack };

    bool OpenInPlace(const std::string& path);
    bool OpenCopyBack(const std::string& path);
    bool OpenReplacement(const struct stat* existing);
    // Creates the file written first, in folder: unnamed where the file system allows
    // (unnamed set), else under a hidden name of its own. 0 or an errno value.
    int CreateTemporary(const std::string& folder, bool& unnamed);
    // Tries hidden random names in folder until make(name) makes a file of one (false with
    // errno EEXIST: the name is taken); the name is then the working name. 0 or an errno value.
    int ClaimName(const std::string& folder, const std::function<bool(const std::string&)>& make);
    bool CommitCopyBack();
    // Gives the unnamed file a temporary name beside the target; an errno value or 0.
    int LinkUnnamed();
    void ForgetWorkingName();
    bool Fail(int error);

    int m_nFd = -1;        // the file written: the temporary, or the target written directly
    int m_nTargetFd = -1;  // CopyBack: the target, rewritten at Commit
    Mode m_eMode = Mode::Closed;
    bool m_bRegular = false;
    int m_nError = 0;
    int m_nCleanupSlot = -1;
    uint64_t m_nWritten = 0;
    std::string m_strTarget;   // the file replaced, symbolic links followed
    std::string m_strWorking;  // the named temporary file; empty while unnamed or in place
};

}  // namespace imbrica
