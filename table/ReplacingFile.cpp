// SPDX-License-Identifier: GPL-3.0-or-later
#include "table/ReplacingFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <charconv>
#include <random>

#include "table/SignalCleanup.h"

namespace imbrica {

namespace {

// The limit the kernel puts on a chain of symbolic links.
constexpr int kMaxLinkHops = 40;
// Room left in a file name (NAME_MAX 255) for the temporary name's dot, suffix and tag.
constexpr size_t kMaxTemporaryStem = 200;
constexpr int kMaxNameAttempts = 100;

std::string FolderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string LeafOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool StartsWith(const std::string& text, const std::string& prefix) {
    return text.compare(0, prefix.size(), prefix) == 0;
}

// The descriptor a name stands for (/dev/stdout, /dev/fd/N, /proc/self/fd/N, /proc/PID/fd/N
// of this process), or -1. Opening such a name reopens what the descriptor refers to, which
// for a pipe is no file at all and for a redirected file loses its offset; the descriptor is
// used instead.
int DescriptorNamed(const std::string& path) {
    if (path == "/dev/stdin") {
        return 0;
    }
    if (path == "/dev/stdout") {
        return 1;
    }
    if (path == "/dev/stderr") {
        return 2;
    }
    for (const std::string& prefix : {std::string("/dev/fd/"), std::string("/proc/self/fd/"),
                                      std::string("/proc/thread-self/fd/"),
                                      "/proc/" + std::to_string(getpid()) + "/fd/"}) {
        if (StartsWith(path, prefix) && path.size() > prefix.size()) {
            int fd = -1;
            const char* end = path.data() + path.size();
            auto [next, ec] = std::from_chars(path.data() + prefix.size(), end, fd);
            if (ec == std::errc() && next == end && fd >= 0) {
                return fd;
            }
        }
    }
    return -1;
}

// Follows symbolic links from path to the name that is not a link (which need not exist), or
// to a name that stands for a descriptor (`descriptor` set). 0, or an errno value.
int FollowLinks(std::string& path, struct stat& st, bool& exists, int& descriptor) {
    for (int hop = 0; hop <= kMaxLinkHops; ++hop) {
        descriptor = DescriptorNamed(path);
        if (descriptor >= 0) {
            return 0;
        }
        if (lstat(path.c_str(), &st) != 0) {
            if (errno == ENOENT) {
                exists = false;
                return 0;
            }
            return errno;
        }
        if (!S_ISLNK(st.st_mode)) {
            exists = true;
            return 0;
        }
        std::string target(size_t(st.st_size > 0 ? st.st_size : 255) + 1, '\0');
        const ssize_t length = readlink(path.c_str(), target.data(), target.size());
        if (length < 0) {
            return errno;
        }
        if (size_t(length) >= target.size()) {
            return ENAMETOOLONG;  // the link changed while it was read
        }
        target.resize(size_t(length));
        path = target.front() == '/' ? target : FolderOf(path) + "/" + target;
    }
    return ELOOP;
}

std::string RandomTemporaryName(const std::string& target) {
    static thread_local std::mt19937_64 random = [] {
        std::random_device entropy;
        return std::mt19937_64((uint64_t(entropy()) << 32) ^ entropy() ^ uint64_t(getpid()));
    }();
    static constexpr char kTagLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::string name =
        FolderOf(target) + "/." + LeafOf(target).substr(0, kMaxTemporaryStem) + ".";
    for (int i = 0; i < 8; ++i) {
        name += kTagLetters[random() % (sizeof kTagLetters - 1)];
    }
    return name + ".tmp";
}

std::atomic<bool> g_unnamedFilesAllowed{true};

// A folder that takes no new file for this process: the save is then done in place.
bool RefusesNewFiles(int error) {
    return error == EACCES || error == EPERM || error == EROFS;
}

}  // namespace

void CReplacingFile::SetUnnamedFilesAllowed(bool allowed) {
    g_unnamedFilesAllowed.store(allowed);
}

CReplacingFile::~CReplacingFile() {
    Abandon();
}

bool CReplacingFile::Open(const std::string& fileName) {
    Abandon();
    m_nError = 0;
    m_nWritten = 0;
    if (fileName.empty()) {
        return Fail(ENOENT);
    }
    std::string target = fileName;
    struct stat st {};
    bool exists = false;
    int descriptor = -1;
    if (const int error = FollowLinks(target, st, exists, descriptor)) {
        return Fail(error);
    }
    m_strTarget = target;
    if (descriptor >= 0) {
        m_nFd = fcntl(descriptor, F_DUPFD_CLOEXEC, 0);
        if (m_nFd < 0) {
            return Fail(errno);
        }
        const int flags = fcntl(m_nFd, F_GETFL);
        struct stat opened {};
        if (flags < 0 || (flags & O_ACCMODE) == O_RDONLY || fstat(m_nFd, &opened) != 0) {
            return Fail(EBADF);
        }
        if (S_ISDIR(opened.st_mode)) {
            return Fail(EISDIR);
        }
        m_eMode = Mode::Descriptor;
        m_bRegular = S_ISREG(opened.st_mode);
        return true;
    }
    const std::string leaf = LeafOf(target);
    if (leaf.empty() || leaf == "." || leaf == "..") {
        return Fail(EISDIR);
    }
    if (!exists) {
        return OpenReplacement(nullptr);
    }
    if (S_ISDIR(st.st_mode)) {
        return Fail(EISDIR);
    }
    if (!S_ISREG(st.st_mode)) {
        // A device, FIFO or socket: renaming over it would replace the node itself.
        return OpenInPlace(target, false);
    }
    // A read-only file stays refused, as an in-place write would be.
    if (access(target.c_str(), W_OK) != 0) {
        return Fail(errno);
    }
    if (st.st_nlink > 1) {
        return OpenInPlace(target, true);
    }
    if (OpenReplacement(&st)) {
        return true;
    }
    if (RefusesNewFiles(m_nError)) {
        m_nError = 0;
        return OpenInPlace(target, true);
    }
    return false;
}

bool CReplacingFile::OpenInPlace(const std::string& path, bool regular) {
    // No O_TRUNC: the old bytes are overwritten and the rest cut off at Commit, so a new file
    // no larger than the old one needs no new space on a full disk.
    m_nFd = open(path.c_str(), O_WRONLY | O_CLOEXEC | (regular ? 0 : O_TRUNC));
    if (m_nFd < 0) {
        return Fail(errno);
    }
    m_eMode = Mode::InPlace;
    m_bRegular = regular;
    return true;
}

bool CReplacingFile::OpenReplacement(const struct stat* existing) {
    const std::string folder = FolderOf(m_strTarget);
    // 0666 less the umask, as for any file the user creates.
    if (g_unnamedFilesAllowed.load()) {
        m_nFd = open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    } else {
        m_nFd = -1;
        errno = EOPNOTSUPP;
    }
    if (m_nFd >= 0) {
        m_eMode = Mode::Unnamed;
    } else if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
        return Fail(errno);  // the folder itself is the problem, not the lack of O_TMPFILE
    } else {
        for (int attempt = 0; attempt < kMaxNameAttempts && m_nFd < 0; ++attempt) {
            std::string name = RandomTemporaryName(m_strTarget);
            m_nFd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (m_nFd >= 0) {
                // Registered only once the name is ours, so a signal never removes a file
                // another process made.
                m_nCleanupSlot = CSignalCleanup::Register(name);
                m_strWorking = std::move(name);
                break;
            }
            if (errno != EEXIST) {
                return Fail(errno);
            }
        }
        if (m_nFd < 0) {
            return Fail(EEXIST);
        }
        m_eMode = Mode::Named;
    }
    m_bRegular = true;
    if (existing) {
        // Best effort, owner before mode (a change of owner clears the set-id bits): a process
        // that may not give the file away may still keep its group, and a file system without
        // owners or permission bits refuses both while the save goes on.
        if (fchown(m_nFd, existing->st_uid, existing->st_gid) != 0) {
            (void)fchown(m_nFd, uid_t(-1), existing->st_gid);
        }
        (void)fchmod(m_nFd, existing->st_mode & 07777);
    }
    return true;
}

bool CReplacingFile::Write(const void* data, size_t size) {
    if (m_nFd < 0) {
        return Fail(m_nError != 0 ? m_nError : EBADF);
    }
    const char* bytes = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t written = write(m_nFd, bytes, size);
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return Fail(errno);
        }
        if (written == 0) {
            return Fail(EIO);
        }
        bytes += written;
        size -= size_t(written);
        m_nWritten += uint64_t(written);
    }
    return true;
}

int CReplacingFile::LinkUnnamed() {
    const std::string procName = "/proc/self/fd/" + std::to_string(m_nFd);
    for (int attempt = 0; attempt < kMaxNameAttempts; ++attempt) {
        std::string name = RandomTemporaryName(m_strTarget);
        // Through /proc no privilege is needed; AT_EMPTY_PATH needs CAP_DAC_READ_SEARCH.
        int linked = linkat(AT_FDCWD, procName.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW);
        if (linked != 0 && errno == ENOENT) {
            linked = linkat(m_nFd, "", AT_FDCWD, name.c_str(), AT_EMPTY_PATH);
        }
        if (linked == 0) {
            m_nCleanupSlot = CSignalCleanup::Register(name);
            m_strWorking = std::move(name);
            return 0;
        }
        if (errno != EEXIST) {
            return errno;
        }
    }
    return EEXIST;
}

bool CReplacingFile::Commit() {
    if (m_nFd < 0) {
        return Fail(m_nError != 0 ? m_nError : EBADF);
    }
    if (m_eMode == Mode::InPlace && m_bRegular && ftruncate(m_nFd, off_t(m_nWritten)) != 0) {
        return Fail(errno);
    }
    // A pipe or terminal cannot be flushed to a disk (EINVAL); a regular file must be.
    if (fsync(m_nFd) != 0 && (m_bRegular || (errno != EINVAL && errno != EROFS))) {
        return Fail(errno);
    }
    if (m_eMode == Mode::Unnamed) {
        if (const int error = LinkUnnamed()) {
            return Fail(error);
        }
    }
    const int fd = m_nFd;
    m_nFd = -1;
    // Delayed write errors of network file systems surface here; Linux frees the descriptor
    // whatever close returns, so it is never retried.
    if (close(fd) != 0 && errno != EINTR) {
        return Fail(errno);
    }
    if (InPlace()) {
        m_eMode = Mode::Closed;
        return true;
    }
    if (rename(m_strWorking.c_str(), m_strTarget.c_str()) != 0) {
        return Fail(errno);
    }
    CSignalCleanup::Unregister(m_nCleanupSlot);
    m_nCleanupSlot = -1;
    m_strWorking.clear();
    m_eMode = Mode::Closed;
    // Makes the rename itself durable. The new file is already complete in its place, so a
    // folder that cannot be flushed does not fail the save.
    const int folder = open(FolderOf(m_strTarget).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        (void)fsync(folder);
        close(folder);
    }
    return true;
}

void CReplacingFile::ForgetWorkingName() {
    if (!m_strWorking.empty()) {
        unlink(m_strWorking.c_str());
        m_strWorking.clear();
    }
    CSignalCleanup::Unregister(m_nCleanupSlot);
    m_nCleanupSlot = -1;
}

void CReplacingFile::Abandon() {
    if (m_nFd >= 0) {
        close(m_nFd);
        m_nFd = -1;
    }
    if (!InPlace()) {
        ForgetWorkingName();
    }
    m_eMode = Mode::Closed;
}

bool CReplacingFile::Fail(int error) {
    m_nError = error;
    Abandon();
    return false;
}

}  // namespace imbrica
