#pragma once

#include <cstddef>
#include <string>

namespace imbrica {

// A file written so that it takes the place of a named file only once it is complete.
//
// The bytes go to a fresh temporary file beside the target (the same folder, so the final
// rename is atomic and never crosses a file system); Commit flushes it to the disk and renames
// it over the target. A file that is dropped, or whose write, flush or rename fails, removes its
// temporary file, so an existing file at the name keeps its old content and no partial file is
// left behind.
//
// A name that is a symbolic link (or a chain of them) is followed: the file the link leads to
// is replaced and the link stays, as a user who saves "through" a link expects. An existing
// file keeps its permission bits; a new one gets 0666 less the umask, like any created file.
// A name that is an existing device or FIFO (/dev/stdout, a named pipe) cannot be renamed
// over and is written in place.
class CReplacingFile {
public:
    CReplacingFile() = default;
    ~CReplacingFile();
    CReplacingFile(const CReplacingFile&) = delete;
    CReplacingFile& operator=(const CReplacingFile&) = delete;

    // Creates the temporary file for fileName. False, with Error() set, when the name cannot be
    // written: a folder that does not exist, a read-only file, a folder named as the file, a
    // folder where no file can be created.
    bool Open(const std::string& fileName);

    // Appends size bytes. False, with Error() set, when the system refuses them (a full disk,
    // an I/O error, a file size limit); the file is then abandoned.
    bool Write(const void* data, size_t size);

    // Flushes the file to the disk and puts it in the target's place. False, with Error() set,
    // when that fails; the file is then abandoned.
    bool Commit();

    // Removes the temporary file; the target is left as it was.
    void Abandon();

    // The errno value of the last failure, 0 when there was none.
    int Error() const { return m_nError; }
    // The file that is replaced, with symbolic links followed.
    const std::string& TargetPath() const { return m_strTarget; }
    // The file being written: the temporary file, or the target when it is written in place.
    const std::string& WorkingPath() const { return m_strWorking; }

private:
    bool Fail(int error);

    int m_nFd = -1;
    bool m_bInPlace = false;
    int m_nError = 0;
    std::string m_strTarget;
    std::string m_strWorking;
};

}  // namespace imbrica
