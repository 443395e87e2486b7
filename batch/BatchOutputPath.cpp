// SPDX-License-Identifier: GPL-3.0-or-later
#include "batch/BatchOutputPath.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace imbrica {

// Keeps a batch's writes inside its folder by examining names with lstat, which shows a link
// itself and not what it leads to. Folders on the way are checked or made from the top down, then
// the output's own name is freed of a symbolic or shared hard link. A name that is already gone
// counts as freed.
bool UnlinkSharedName(const std::string& path) {
    struct stat info {};
    if (lstat(path.c_str(), &info) != 0 ||
        !(S_ISLNK(info.st_mode) || (S_ISREG(info.st_mode) && info.st_nlink > 1))) {
        return true;
    }
    return unlink(path.c_str()) == 0 || errno == ENOENT;
}

bool PrepareBatchOutput(const std::string& outDir, const std::string& name, std::string& error) {
    std::string path = outDir;
    // Only parts ended by a slash become folders: "a//b/c.png" gives outDir/a, skips the empty
    // part, then gives outDir/a/b.
    for (size_t start = 0, slash; (slash = name.find('/', start)) != std::string::npos;
         start = slash + 1) {
        if (slash == start) {
            continue;
        }
        path += "/" + name.substr(start, slash - start);
        struct stat info {};
        if (lstat(path.c_str(), &info) != 0) {
            // Whether made here or by another process meanwhile, the name is looked at again,
            // since the checks below need its real type in info.
            if (mkdir(path.c_str(), 0777) == 0 || errno == EEXIST) {
                if (lstat(path.c_str(), &info) != 0) {
                    error = "cannot make the folder " + path + ": " + std::strerror(errno);
                    return false;
                }
            } else {
                error = "cannot make the folder " + path + ": " + std::strerror(errno);
                return false;
            }
        }
        if (S_ISLNK(info.st_mode)) {
            error = path + " is a symbolic link: the batch writes only inside its own folder";
            return false;
        }
        if (!S_ISDIR(info.st_mode)) {
            error = path + " is not a folder";
            return false;
        }
    }
    const std::string output = outDir + "/" + name;
    if (!UnlinkSharedName(output)) {
        error = "cannot replace the link " + output + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

}  // namespace imbrica
