// SPDX-License-Identifier: GPL-3.0-or-later
#include "frame/RegularFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace imbrica {

namespace {

// What a file that is not a regular one is, for the reason it is refused.
std::string NotRegularReason(mode_t mode) {
    const char* kind = S_ISFIFO(mode)   ? "a FIFO"
                       : S_ISCHR(mode)  ? "a character device"
                       : S_ISBLK(mode)  ? "a block device"
                       : S_ISSOCK(mode) ? "a socket"
                                        : "a special file";
    return std::string(kind) + ", not a regular file";
}

}  // namespace

int OpenRegularFile(const std::string& path, int64_t& size) {
    int error = 0;
    std::string reason;
    return OpenRegularFile(path, size, error, reason);
}

// The name is resolved once, without opening anything (O_PATH opens no device and waits for no
// FIFO); that handle is checked, and then reopened through /proc, which opens the same file
// whatever the name leads to by then. Without /proc the name is opened again, non-blocking,
// and must lead to the same file.
int OpenRegularFile(const std::string& path, int64_t& size, int& error, std::string& reason) {
    error = 0;
    reason.clear();
    size = 0;
    const int handle = open(path.c_str(), O_PATH | O_CLOEXEC);
    if (handle < 0) {
        error = errno;
        reason = std::error_code(error, std::generic_category()).message();
        return -1;
    }
    struct stat checked {};
    int file = -1;
    if (fstat(handle, &checked) != 0) {
        error = errno;
    } else if (S_ISDIR(checked.st_mode)) {
        error = EISDIR;
    } else if (!S_ISREG(checked.st_mode)) {
        reason = NotRegularReason(checked.st_mode);
    } else {
        const std::string self = "/proc/self/fd/" + std::to_string(handle);
        const int flags = O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
        file = open(self.c_str(), flags);
        if (file < 0 && errno == ENOENT) {
            file = open(path.c_str(), flags);
        }
        if (file < 0) {
            error = errno;
        }
    }
    close(handle);
    struct stat opened {};
    if (file >= 0 && (fstat(file, &opened) != 0 || !S_ISREG(opened.st_mode) ||
                      opened.st_dev != checked.st_dev || opened.st_ino != checked.st_ino)) {
        close(file);
        file = -1;
        reason = "the file changed while it was opened";
    }
    // Reads of a regular file never block; the flag only kept a wrong file from waiting.
    if (file >= 0) {
        const int flags = fcntl(file, F_GETFL);
        if (flags < 0 || fcntl(file, F_SETFL, flags & ~O_NONBLOCK) != 0) {
            error = errno;
            close(file);
            file = -1;
        }
    }
    if (file < 0 && error != 0) {
        reason = std::error_code(error, std::generic_category()).message();
    }
    size = file >= 0 ? int64_t(opened.st_size) : 0;
    return file;
}

}  // namespace imbrica
