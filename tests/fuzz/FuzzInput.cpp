// SPDX-License-Identifier: GPL-3.0-or-later
#include "FuzzInput.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

namespace imbrica::fuzz {

// Ends a failed check with its reason on stderr and an abort, and keeps one folder per process,
// named by process id, which can be emptied again and again without being removed.
void Fail(const char* what) {
    std::fprintf(stderr, "fuzz check failed: %s\n", what);
    std::abort();
}

const std::string& ScratchFolder() {
    static const std::string folder = [] {
        const char* tmp = std::getenv("TMPDIR");
        std::string path = std::string(tmp && *tmp ? tmp : "/tmp") + "/imbrica-fuzz-" +
                           std::to_string(getpid());
        mkdir(path.c_str(), 0700);
        return path;
    }();
    return folder;
}

void EmptyScratchFolder() {
    const std::string& folder = ScratchFolder();
    DIR* dir = opendir(folder.c_str());
    if (!dir) {
        return;
    }
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..") {
            const std::string path = folder + "/" + name;
            // rmdir succeeds only on an empty folder, so files and links fall through to unlink,
            // which removes a link and leaves its target alone.
            if (rmdir(path.c_str()) != 0) {
                unlink(path.c_str());
            }
        }
    }
    closedir(dir);
}

}  // namespace imbrica::fuzz
