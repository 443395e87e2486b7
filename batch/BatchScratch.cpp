// SPDX-License-Identifier: GPL-3.0-or-later
#include "batch/BatchScratch.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

namespace imbrica {

namespace {

// Gives a run a temporary folder of its own and clears away those that ended runs left behind.
// Make creates the folder and holds a flock on a file in it; the kernel drops that lock when the
// process ends, however it ends. RemoveStaleScratch tries the same lock on each matching folder
// and deletes the folder only if it gets it. Both sides must therefore use this one file name.
constexpr const char* kLockName = "/lock";

}  // namespace

std::string TemporaryFolder() {
    const char* tmp = std::getenv("TMPDIR");
    // An empty TMPDIR counts as unset.
    return tmp && *tmp ? tmp : "/tmp";
}

bool CBatchScratch::Make(const std::string& prefix) {
    // An object holds one folder at a time, so a second Make first deletes the earlier one.
    Remove();
    std::string pattern = TemporaryFolder() + "/" + prefix + "XXXXXX";
    if (!mkdtemp(pattern.data())) {
        return false;
    }
    // Kept before the lock is tried, so that Remove can delete the folder if locking fails.
    m_strPath = pattern;
    // Locked under another name first and then renamed: a lock file that can be seen is
    // always one that is held, so another run never takes a folder being made for stale.
    const std::string fresh = m_strPath + "/.lock-new";
    // A flock is shared by every copy of the descriptor. Without O_CLOEXEC a child program would
    // inherit it and keep the folder locked after this run had died.
    m_nLock = open(fresh.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (m_nLock < 0 || flock(m_nLock, LOCK_EX) != 0 ||
        rename(fresh.c_str(), (m_strPath + kLockName).c_str()) != 0) {
        Remove();
        return false;
    }
    return true;
}

void CBatchScratch::Remove() {
    // The folder goes while the lock is still held, so no other run starts deleting it at the same
    // time. A second call finds both members reset and does nothing.
    if (!m_strPath.empty()) {
        std::error_code ec;
        std::filesystem::remove_all(m_strPath, ec);
        m_strPath.clear();
    }
    if (m_nLock >= 0) {
        close(m_nLock);
        m_nLock = -1;
    }
}

int RemoveStaleScratch(const std::vector<std::string>& prefixes) {
    const std::string folder = TemporaryFolder();
    DIR* dir = opendir(folder.c_str());
    if (!dir) {
        return 0;
    }
    int removed = 0;
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        bool ours = false;
        for (const std::string& prefix : prefixes) {
            ours = ours ||
                   (name.size() > prefix.size() && name.compare(0, prefix.size(), prefix) == 0);
        }
        const std::string path = folder + "/" + name;
        // lstat does not follow links, so a symbolic link to a folder is passed over.
        struct stat info {};
        if (!ours || lstat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) ||
            info.st_uid != geteuid()) {
            continue;
        }
        const int lock = open((path + kLockName).c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        if (lock < 0) {
            continue;
        }
        // LOCK_NB makes the call fail at once, instead of waiting for a live run to end.
        if (flock(lock, LOCK_EX | LOCK_NB) == 0) {
            std::error_code ec;
            std::filesystem::remove_all(path, ec);
            // Counted only when the removal reported no error.
            removed += !ec;
        }
        close(lock);
    }
    closedir(dir);
    return removed;
}

}  // namespace imbrica
