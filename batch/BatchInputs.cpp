// SPDX-License-Identifier: GPL-3.0-or-later
#include "batch/BatchInputs.h"

#include <limits.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <set>

#include "frame/FrameAt.h"
#include "frame/MediaExtensions.h"

namespace imbrica {

namespace fs = std::filesystem;

namespace {

// Gathers a batch's input files and derives from their absolute paths where the outputs go. Given
// names and list lines join one sequence, folders in it are expanded, and a set of normalised
// paths drops repeats before the result is sorted. The inputs' common folder is then cut off each
// path to give a stem, on which the output name is built. Paths are compared as text, without
// resolving symbolic links, so a file reached through two link names counts twice.
std::string AbsolutePath(const std::string& name) {
    std::error_code ec;
    const fs::path absolute = fs::absolute(fs::path(name), ec);
    return (ec ? fs::path(name) : absolute).lexically_normal().string();
}

// Compares whole path parts: "/a/b" against "/a" gives "b" and is below, "/ab" gives "../ab" and
// is not. A folder counts as below itself, since its relative path is ".". An empty folder holds
// nothing, which turns the skipping off.
bool Below(const std::string& path, const std::string& folder) {
    if (folder.empty()) {
        return false;
    }
    const fs::path relative = fs::path(path).lexically_relative(folder);
    return !relative.empty() && *relative.begin() != "..";
}

// The names of a list, one a line (a line may end in CR LF); empty lines are passed over. No
// line is read further than a path can be long, so a stream without line ends (/dev/zero)
// ends the reading at once.
bool ReadListLines(std::istream& in, std::vector<std::string>& names, std::string& error) {
    constexpr size_t kLongest = PATH_MAX - 1;  // a path's bytes, without the NUL that ends it
    std::string line;
    int64_t number = 1;
    auto tooLong = [&] {
        error = "line " + std::to_string(number) + " is longer than a path can be (" +
                std::to_string(kLongest) + " bytes)";
        return false;
    };
    std::streambuf& buffer = *in.rdbuf();
    for (int c = 0; c != std::char_traits<char>::eof();) {
        c = buffer.sbumpc();
        if (c != '\n' && c != std::char_traits<char>::eof()) {
            if (c == '\0') {
                error = "line " + std::to_string(number) + " holds a NUL byte";
                return false;
            }
            line += char(c);
            if (line.size() > kLongest + 1) {  // room for the CR of a CR LF
                return tooLong();
            }
            continue;
        }
        // End of input comes here just as a line feed does, so a last line without one still
        // counts.
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        // The loop lets one byte more through in case it is a CR; when it was not, the line is too
        // long after all.
        if (line.size() > kLongest) {
            return tooLong();
        }
        if (!line.empty()) {
            names.push_back(line);
        }
        line.clear();
        ++number;
    }
    return true;
}

}  // namespace

bool GatherBatchInputs(const std::vector<std::string>& names, const std::string& listFile,
                       const std::string& skipFolder, std::vector<BatchInput>& inputs,
                       std::string& error) {
    std::vector<std::string> all = names;
    if (!listFile.empty()) {
        std::ifstream file;
        if (listFile != "-") {
            file.open(listFile);
            if (!file) {
                error = "--from-list: cannot read " + listFile;
                return false;
            }
        }
        if (!ReadListLines(listFile == "-" ? std::cin : file, all, error)) {
            error = "--from-list: " + error;
            return false;
        }
    }
    const std::string skip = skipFolder.empty() ? "" : AbsolutePath(skipFolder);
    std::set<std::string> seen;
    auto add = [&](const std::string& given) {
        const std::string path = AbsolutePath(given);
        // The first spelling met is the one kept as given; later names for the same path are
        // dropped.
        if (seen.insert(path).second) {
            inputs.push_back({given, path});
        }
    };
    for (const std::string& name : all) {
        std::error_code ec;
        // With ec, a name that is missing or cannot be examined gives false instead of throwing,
        // and goes in as a file. Named files skip the extension test that the walk below applies.
        if (!fs::is_directory(name, ec)) {
            add(name);
            continue;
        }
        std::vector<std::string> found;
        for (auto it = fs::recursive_directory_iterator(
                 name, fs::directory_options::skip_permission_denied, ec);
             !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
            const std::string path = it->path().string();
            // Stopping the descent here spares walking through all the earlier outputs.
            if (it->is_directory(ec) && Below(AbsolutePath(path), skip)) {
                it.disable_recursion_pending();
            } else if (it->is_regular_file(ec) && IsSupportedMediaName(path) &&
                       !Below(AbsolutePath(path), skip) && AbsolutePath(path) != skip) {
                found.push_back(path);
            }
        }
        std::sort(found.begin(), found.end());
        for (const std::string& path : found) {
            add(path);
        }
    }
    // The paths are distinct by now, so the order depends neither on how the names were given nor
    // on the order in which the file system lists a folder.
    std::sort(inputs.begin(), inputs.end(),
              [](const BatchInput& a, const BatchInput& b) { return a.path < b.path; });
    return true;
}

std::string CommonFolder(const std::vector<BatchInput>& inputs) {
    if (inputs.empty()) {
        return "/";
    }
    // Starts from the first input's folder and shortens it part by part: /a/b/x.jpg and /a/c/y.jpg
    // share "/" and "a", giving /a. A single input gives its own folder.
    fs::path common = fs::path(inputs.front().path).parent_path();
    for (const BatchInput& input : inputs) {
        const fs::path folder = fs::path(input.path).parent_path();
        fs::path shared;
        auto a = common.begin();
        auto b = folder.begin();
        for (; a != common.end() && b != folder.end() && *a == *b; ++a, ++b) {
            shared /= *a;
        }
        common = shared;
    }
    return common.string();
}

std::string OutputStem(const BatchInput& input, const std::string& commonFolder) {
    fs::path relative = fs::path(input.path).lexically_relative(commonFolder);
    // Only the last extension goes: "sub/a.b.jpg" becomes "sub/a.b".
    return relative.replace_extension().string();
}

bool ClipFrameCount(const std::string& path, int64_t& count, int64_t limit) {
    const int64_t pictures = ClipPictureCount(path, limit);
    // A negative count means no clip; count then keeps the caller's value.
    if (pictures < 0) {
        return false;
    }
    count = pictures;
    return true;
}

std::string BatchOutputName(const std::string& stem, bool clipFrame, int64_t frame,
                            const std::string& extension) {
    if (!clipFrame) {
        return stem + "." + extension;
    }
    // Zero padding makes names sort in frame order up to 999999; larger numbers simply grow
    // longer. Even the longest int64_t takes 20 characters, so 28 bytes with the prefix, dot and
    // NUL.
    char name[64];
    std::snprintf(name, sizeof name, "frame-%06lld.", (long long)frame);
    return stem + "/" + name + extension;
}

}  // namespace imbrica
