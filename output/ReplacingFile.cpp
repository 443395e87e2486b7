// SPDX-License-Identifier: GPL-3.0-or-later
#include "output/ReplacingFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <thread>
#include <vector>

#include "output/SignalCleanup.h"
#include "output/SignalHold.h"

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

// A hidden name for a temporary file of target in folder: ".LEAF.XXXXXXXX.tmp".
std::string RandomTemporaryName(const std::string& folder, const std::string& target) {
    static thread_local std::mt19937_64 random = [] {
        std::random_device entropy;
        return std::mt19937_64((uint64_t(entropy()) << 32) ^ entropy() ^ uint64_t(getpid()));
    }();
    static constexpr char kTagLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::string name = folder + "/." + LeafOf(target).substr(0, kMaxTemporaryStem) + ".";
    for (int i = 0; i < 8; ++i) {
        name += kTagLetters[random() % (sizeof kTagLetters - 1)];
    }
    return name + ".tmp";
}

// The system's temporary folder: $TMPDIR, else /tmp.
std::string TemporaryFolder() {
    const char* folder = std::getenv("TMPDIR");
    return folder && *folder ? folder : "/tmp";
}

// The names of the extended attributes of the file at path (its ACL among them), or none
// where the file system keeps no such attributes.
std::vector<std::string> AttributeNames(const std::string& path) {
    std::vector<char> list;
    for (int attempt = 0; attempt < 4; ++attempt) {
        const ssize_t size = listxattr(path.c_str(), nullptr, 0);
        if (size <= 0) {
            return {};
        }
        list.resize(size_t(size));
        const ssize_t listed = listxattr(path.c_str(), list.data(), list.size());
        if (listed >= 0) {
            list.resize(size_t(listed));
            break;
        }
        if (errno != ERANGE) {
            return {};  // ERANGE: an attribute was added meanwhile, so the size is asked again
        }
        list.clear();
    }
    std::vector<std::string> names;
    for (size_t at = 0; at < list.size();) {
        const size_t end = std::find(list.begin() + ptrdiff_t(at), list.end(), '\0') - list.begin();
        names.emplace_back(list.data() + at, end - at);
        at = end + 1;
    }
    return names;
}

constexpr const char* kAccessAclName = "system.posix_acl_access";

// Copies the extended attributes of the file at path onto the new file fd, as far as the
// process may set them: the access ACL (system.posix_acl_access) and every other attribute the
// user sees (user.*, and security.* or trusted.* where the process may set those). An access
// ACL the new file inherited from its folder's default ACL is removed when the old file had
// none, so that the mode bits set afterwards mean for the new file what they meant for the old.
void CopyExtendedAttributes(const std::string& path, int fd) {
    bool hadAcl = false;
    std::vector<char> value;
    for (const std::string& name : AttributeNames(path)) {
        hadAcl = hadAcl || name == kAccessAclName;
        const ssize_t size = getxattr(path.c_str(), name.c_str(), nullptr, 0);
        if (size < 0) {
            continue;
        }
        value.resize(size_t(size));
        const ssize_t read = getxattr(path.c_str(), name.c_str(), value.data(), value.size());
        if (read >= 0) {
            (void)fsetxattr(fd, name.c_str(), value.data(), size_t(read), 0);
        }
    }
    if (!hadAcl) {
        (void)fremovexattr(fd, kAccessAclName);
    }
}

std::atomic<bool> g_unnamedFilesAllowed{true};
std::atomic<bool> g_fallocateAllowed{true};
// How long Commit waits for another writer's lock on an in-place target.
std::atomic<int64_t> g_lockWaitMilliseconds{30'000};
std::atomic<void (*)()> g_copyChunkHook{nullptr};

// The pieces of an in-place copy: a copy_file_range call at most, or the buffer of a plain copy.
constexpr size_t kCopyChunk = size_t(4) << 20;
constexpr size_t kCopyBuffer = size_t(1) << 20;

// Errors of copy_file_range that only say it cannot copy between these files.
bool CannotCopyInKernel(int error) {
    return error == EXDEV || error == EINVAL || error == EOPNOTSUPP || error == ENOSYS ||
           error == EBADF || error == ETXTBSY;
}

// Copies length bytes from the start of from to the start of to; 0 or an errno value.
int CopyFromStart(int from, int to, uint64_t length) {
    uint64_t done = 0;
    bool inKernel = true;
    std::unique_ptr<char[]> buffer;
    while (done < length) {
        const size_t piece = size_t(std::min<uint64_t>(length - done, kCopyChunk));
        if (inKernel) {
            loff_t in = loff_t(done), out = loff_t(done);
            const ssize_t copied = copy_file_range(from, &in, to, &out, piece, 0);
            if (copied > 0) {
                done += uint64_t(copied);
            } else if (copied == 0) {
                return EIO;  // the temporary file is shorter than what was written to it
            } else if (errno == EINTR) {
                continue;
            } else if (CannotCopyInKernel(errno)) {
                inKernel = false;
                continue;
            } else {
                return errno;
            }
        } else {
            if (!buffer) {
                buffer.reset(new (std::nothrow) char[kCopyBuffer]);
                if (!buffer) {
                    return ENOMEM;
                }
            }
            const size_t want = std::min(piece, kCopyBuffer);
            const ssize_t got = pread(from, buffer.get(), want, off_t(done));
            if (got < 0 && errno == EINTR) {
                continue;
            }
            if (got <= 0) {
                return got < 0 ? errno : EIO;
            }
            for (ssize_t put = 0; put < got;) {
                const ssize_t n =
                    pwrite(to, buffer.get() + put, size_t(got - put), off_t(done) + put);
                if (n < 0 && errno == EINTR) {
                    continue;
                }
                if (n <= 0) {
                    return n < 0 ? errno : EIO;
                }
                put += n;
            }
            done += uint64_t(got);
        }
        if (void (*hook)() = g_copyChunkHook.load()) {
            hook();
        }
    }
    return 0;
}

// Reserves the blocks of length bytes of fd without changing its size or content, so that a
// copy of that length cannot run out of space half-way; where the file system cannot
// reserve, checks that the free space holds what the file lacks. 0 or an errno value (ENOSPC
// for too little space), the file unchanged.
int ReserveLength(int fd, uint64_t length) {
    if (length == 0) {
        return 0;
    }
    if (g_fallocateAllowed.load()) {
        int reserved = 0;
        do {
            // A signal handled meanwhile (Python's SIGINT) interrupts a large reservation.
            reserved = fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, off_t(length));
        } while (reserved != 0 && errno == EINTR);
        if (reserved == 0) {
            return 0;
        }
        if (errno != EOPNOTSUPP && errno != ENOSYS) {
            return errno;
        }
    }
    struct stat st {};
    struct statvfs disk {};
    if (fstat(fd, &st) != 0 || fstatvfs(fd, &disk) != 0) {
        return 0;  // nothing to judge by: the copy itself reports a full disk
    }
    const uint64_t held = uint64_t(st.st_blocks) * 512;
    // Root may use the blocks kept back for it.
    const uint64_t freeBlocks = geteuid() == 0 ? disk.f_bfree : disk.f_bavail;
    const uint64_t free = freeBlocks * uint64_t(disk.f_frsize);
    return length > held && length - held > free ? ENOSPC : 0;
}

// Takes the exclusive lock on fd, waiting for another writer at most the lock wait; 0 or an
// errno value (EWOULDBLOCK when the other writer held it all that time).
int LockExclusively(int fd) {
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(g_lockWaitMilliseconds.load());
    auto pause = std::chrono::milliseconds(1);
    for (;;) {
        if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
            return 0;
        }
        if (errno == EINTR) {
            continue;
        }
        if (errno != EWOULDBLOCK) {
            return errno == ENOLCK || errno == EINVAL ? 0 : errno;  // no locks on this file system
        }
        const auto now = std::chrono::steady_clock::now();
        if (now >= deadline) {
            return EWOULDBLOCK;
        }
        std::this_thread::sleep_for(
            std::min<std::chrono::steady_clock::duration>(pause, deadline - now));
        pause = std::min(pause * 2, std::chrono::milliseconds(100));
    }
}

// A folder that takes no new file for this process: the save is then done in place.
bool RefusesNewFiles(int error) {
    return error == EACCES || error == EPERM || error == EROFS;
}

}  // namespace

void CReplacingFile::SetUnnamedFilesAllowed(bool allowed) {
    g_unnamedFilesAllowed.store(allowed);
}

void CReplacingFile::SetFallocateAllowed(bool allowed) {
    g_fallocateAllowed.store(allowed);
}

void CReplacingFile::SetLockWait(std::chrono::milliseconds wait) {
    g_lockWaitMilliseconds.store(int64_t(wait.count()));
}

void CReplacingFile::SetCopyChunkHook(void (*hook)()) {
    g_copyChunkHook.store(hook);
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
        return OpenInPlace(target);
    }
    // A read-only file stays refused, as an in-place write would be.
    if (access(target.c_str(), W_OK) != 0) {
        return Fail(errno);
    }
    if (st.st_nlink > 1) {
        return OpenCopyBack(target);
    }
    if (OpenReplacement(&st)) {
        return true;
    }
    if (RefusesNewFiles(m_nError)) {
        m_nError = 0;
        return OpenCopyBack(target);
    }
    return false;
}

bool CReplacingFile::OpenInPlace(const std::string& path) {
    m_nFd = open(path.c_str(), O_WRONLY | O_CLOEXEC | O_TRUNC);
    if (m_nFd < 0) {
        return Fail(errno);
    }
    m_eMode = Mode::InPlace;
    m_bRegular = false;
    return true;
}

bool CReplacingFile::OpenCopyBack(const std::string& path) {
    // Opened now, so that a file the process may not write is refused before any work.
    m_nTargetFd = open(path.c_str(), O_WRONLY | O_CLOEXEC);
    if (m_nTargetFd < 0) {
        return Fail(errno);
    }
    bool unnamed = false;
    int error = CreateTemporary(FolderOf(path), unnamed);
    if (RefusesNewFiles(error)) {
        error = CreateTemporary(TemporaryFolder(), unnamed);
    }
    if (error != 0) {
        return Fail(error);
    }
    m_eMode = Mode::CopyBack;
    m_bRegular = true;
    return true;
}

int CReplacingFile::CreateTemporary(const std::string& folder, bool& unnamed) {
    // 0666 less the umask, as for any file the user creates; readable, as a copy reads it back.
    if (g_unnamedFilesAllowed.load()) {
        m_nFd = open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
    } else {
        m_nFd = -1;
        errno = EOPNOTSUPP;
    }
    if (m_nFd >= 0) {
        unnamed = true;
        return 0;
    }
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
        return errno;  // the folder itself is the problem, not the lack of O_TMPFILE
    }
    unnamed = false;
    return ClaimName(folder, [this](const std::string& name) {
        m_nFd = open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        return m_nFd >= 0;
    });
}

int CReplacingFile::ClaimName(const std::string& folder,
                              const std::function<bool(const std::string&)>& make) {
    for (int attempt = 0; attempt < kMaxNameAttempts; ++attempt) {
        std::string name = RandomTemporaryName(folder, m_strTarget);
        if (make(name)) {
            // Registered only once the name is ours, so a signal never removes a file another
            // process made.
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

bool CReplacingFile::OpenReplacement(const struct stat* existing) {
    bool unnamed = false;
    if (const int error = CreateTemporary(FolderOf(m_strTarget), unnamed)) {
        return Fail(error);
    }
    m_eMode = unnamed ? Mode::Unnamed : Mode::Named;
    m_bRegular = true;
    if (existing) {
        // Best effort, owner first (a change of owner clears the set-id bits): a process that
        // may not give the file away may still keep its group, and a file system without
        // owners or permission bits refuses both while the save goes on. The mode comes last:
        // with an ACL copied, its group bits are the ACL's mask, as they were.
        if (fchown(m_nFd, existing->st_uid, existing->st_gid) != 0) {
            (void)fchown(m_nFd, uid_t(-1), existing->st_gid);
        }
        CopyExtendedAttributes(m_strTarget, m_nFd);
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
    return ClaimName(FolderOf(m_strTarget), [&](const std::string& name) {
        // Through /proc no privilege is needed; AT_EMPTY_PATH needs CAP_DAC_READ_SEARCH.
        int linked = linkat(AT_FDCWD, procName.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW);
        if (linked != 0 && errno == ENOENT) {
            linked = linkat(m_nFd, "", AT_FDCWD, name.c_str(), AT_EMPTY_PATH);
        }
        return linked == 0;
    });
}

bool CReplacingFile::Commit() {
    if (m_nFd < 0) {
        return Fail(m_nError != 0 ? m_nError : EBADF);
    }
    if (m_eMode == Mode::CopyBack) {
        return CommitCopyBack();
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
    if (m_eMode == Mode::InPlace || m_eMode == Mode::Descriptor) {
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

bool CReplacingFile::CommitCopyBack() {
    // Another writer of the same file finishes its copy first.
    if (const int error = LockExclusively(m_nTargetFd)) {
        return Fail(error);
    }
    if (const int error = ReserveLength(m_nTargetFd, m_nWritten)) {
        return Fail(error);
    }
    {
        // From the first byte changed to the last, the copy is not cut short by a signal the
        // process can handle.
        CSignalHold hold;
        if (const int error = CopyFromStart(m_nFd, m_nTargetFd, m_nWritten)) {
            return Fail(error);
        }
        if (ftruncate(m_nTargetFd, off_t(m_nWritten)) != 0) {
            return Fail(errno);
        }
    }
    if (fsync(m_nTargetFd) != 0) {
        return Fail(errno);
    }
    close(m_nFd);
    m_nFd = -1;
    ForgetWorkingName();
    const int target = m_nTargetFd;
    m_nTargetFd = -1;
    m_eMode = Mode::Closed;
    // Closing also gives up the lock.
    if (close(target) != 0 && errno != EINTR) {
        return Fail(errno);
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
    for (int* fd : {&m_nFd, &m_nTargetFd}) {
        if (*fd >= 0) {
            close(*fd);
            *fd = -1;
        }
    }
    ForgetWorkingName();
    m_eMode = Mode::Closed;
}

bool CReplacingFile::Fail(int error) {
    m_nError = error;
    Abandon();
    return false;
}

}  // namespace imbrica
