// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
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
// The replacement keeps what the user had: an existing file's permission bits, and its owner
// and group as far as the process may set them; a new file gets 0666 less the umask.
//
// A name that is a symbolic link (or a chain of them) is followed: the file the link leads to
// is replaced and the link stays, as a user who saves "through" a link expects.
//
// Some targets are written in place instead, as a plain save would write them:
// - a regular file that cannot be replaced by rename but may be written: its folder takes no
//   new file (no write permission), or it has more than one hard link (replacing would split
//   them). A failure then is reported, but the old content is not kept;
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
    // The file that is replaced, with symbolic links followed.
    const std::string& TargetPath() const { return m_strTarget; }
    // The named temporary file being written; empty while the file has no name of its own (an
    // unnamed temporary file) or when the target is written in place.
    const std::string& WorkingPath() const { return m_strWorking; }
    // Whether the target itself is being written (no replacement).
    bool InPlace() const { return m_eMode == Mode::InPlace || m_eMode == Mode::Descriptor; }

    // Whether unnamed temporary files are tried at all (the default). Off, every replacement
    // takes the path of a file system without O_TMPFILE: tests use it to see that path.
    static void SetUnnamedFilesAllowed(bool allowed);

private:
    enum class Mode { Closed, Unnamed, Named, InPlace, Descriptor };

    bool OpenInPlace(const std::string& path, bool regular);
    bool OpenReplacement(const struct stat* existing);
    // Gives the unnamed file a temporary name beside the target; an errno value or 0.
    int LinkUnnamed();
    void ForgetWorkingName();
    bool Fail(int error);

    int m_nFd = -1;
    Mode m_eMode = Mode::Closed;
    bool m_bRegular = false;
    int m_nError = 0;
    int m_nCleanupSlot = -1;
    uint64_t m_nWritten = 0;
    std::string m_strTarget;
    std::string m_strWorking;
};

}  // namespace imbrica
