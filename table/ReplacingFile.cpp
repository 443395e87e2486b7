#include "table/ReplacingFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <random>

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

// Follows symbolic links from path to the name that is not a link (which need not exist).
// 0, or an errno value.
int FollowLinks(std::string& path, struct stat& st, bool& exists) {
    for (int hop = 0; hop <= kMaxLinkHops; ++hop) {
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

}  // namespace

CReplacingFile::~CReplacingFile() {
    Abandon();
}

bool CReplacingFile::Open(const std::string& fileName) {
    Abandon();
    m_nError = 0;
    if (fileName.empty()) {
        return Fail(ENOENT);
    }
    std::string target = fileName;
    struct stat st {};
    bool exists = false;
    if (const int error = FollowLinks(target, st, exists)) {
        return Fail(error);
    }
    const std::string leaf = LeafOf(target);
    if (leaf.empty() || leaf == "." || leaf == "..") {
        return Fail(EISDIR);
    }
    m_strTarget = target;

    if (exists) {
        if (S_ISDIR(st.st_mode)) {
            return Fail(EISDIR);
        }
        if (!S_ISREG(st.st_mode)) {
            // A device, FIFO or socket: renaming over it would replace the node itself.
            m_nFd = open(target.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
            if (m_nFd < 0) {
                return Fail(errno);
            }
            m_bInPlace = true;
            m_strWorking = target;
            return true;
        }
        // A read-only file stays refused, as an in-place write would be.
        if (access(target.c_str(), W_OK) != 0) {
            return Fail(errno);
        }
    }

    std::random_device entropy;
    std::mt19937_64 random((uint64_t(entropy()) << 32) ^ entropy() ^ uint64_t(getpid()));
    static constexpr char kTagLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    const std::string stem = FolderOf(target) + "/." + leaf.substr(0, kMaxTemporaryStem) + ".";
    for (int attempt = 0; attempt < kMaxNameAttempts; ++attempt) {
        std::string name = stem;
        for (int i = 0; i < 8; ++i) {
            name += kTagLetters[random() % (sizeof kTagLetters - 1)];
        }
        name += ".tmp";
        // 0666 less the umask, as for any file the user creates.
        m_nFd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (m_nFd >= 0) {
            m_strWorking = name;
            break;
        }
        if (errno != EEXIST) {
            return Fail(errno);
        }
    }
    if (m_nFd < 0) {
        return Fail(EEXIST);
    }
    if (exists) {
        // Best effort: a file system without permission bits refuses, and the save goes on.
        (void)fchmod(m_nFd, st.st_mode & 07777);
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
    }
    return true;
}

bool CReplacingFile::Commit() {
    if (m_nFd < 0) {
        return Fail(m_nError != 0 ? m_nError : EBADF);
    }
    if (!m_bInPlace && fsync(m_nFd) != 0) {
        return Fail(errno);
    }
    const int fd = m_nFd;
    m_nFd = -1;
    // Delayed write errors of network file systems surface here; Linux frees the descriptor
    // whatever close returns, so it is never retried.
    if (close(fd) != 0 && errno != EINTR) {
        return Fail(errno);
    }
    if (m_bInPlace) {
        m_bInPlace = false;
        m_strWorking.clear();
        return true;
    }
    if (rename(m_strWorking.c_str(), m_strTarget.c_str()) != 0) {
        return Fail(errno);
    }
    m_strWorking.clear();
    // Makes the rename itself durable. The new file is already complete in its place, so a
    // folder that cannot be flushed does not fail the save.
    const int folder = open(FolderOf(m_strTarget).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        (void)fsync(folder);
        close(folder);
    }
    return true;
}

void CReplacingFile::Abandon() {
    if (m_nFd >= 0) {
        close(m_nFd);
        m_nFd = -1;
    }
    if (!m_bInPlace && !m_strWorking.empty()) {
        unlink(m_strWorking.c_str());
    }
    m_bInPlace = false;
    m_strWorking.clear();
}

bool CReplacingFile::Fail(int error) {
    m_nError = error;
    Abandon();
    return false;
}

}  // namespace imbrica
