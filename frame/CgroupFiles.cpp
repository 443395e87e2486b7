// SPDX-License-Identifier: GPL-3.0-or-later
#include "frame/CgroupFiles.h"

#include <fstream>
#include <sstream>
#include <utility>

namespace imbrica {

namespace {

// Finds the folders of the process's control group and its ancestors, and reads a named file from
// them. FindGroup takes the group's path from /proc/self/cgroup, then matches it with a mount in
// /proc/self/mountinfo. FoldersUpwards shortens the resulting folder one level at a time down to
// the mount point, and ReadUpwards collects the file from each folder. An unreadable proc file
// counts as empty, which ends in an empty list rather than an error.
std::vector<std::string> Split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::string part;
    std::istringstream in(text);
    while (std::getline(in, part, separator)) {
        parts.push_back(part);
    }
    if (!text.empty() && text.back() == separator) {
        parts.emplace_back();
    }
    return parts;
}

bool Contains(const std::vector<std::string>& list, const std::string& item) {
    for (const std::string& entry : list) {
        if (entry == item) {
            return true;
        }
    }
    return false;
}

// mountinfo writes a space, tab, newline or backslash in a path as \ and three octal digits.
std::string Unescaped(const std::string& field) {
    std::string text;
    for (size_t i = 0; i < field.size(); ++i) {
        // The bound requires three characters after the backslash; a shorter or non-octal sequence
        // is copied as it stands. \040 gives character 32, a space.
        if (field[i] == '\\' && i + 3 < field.size()) {
            const std::string digits = field.substr(i + 1, 3);
            if (digits.find_first_not_of("01234567") == std::string::npos) {
                text += char(std::stoi(digits, nullptr, 8));
                i += 3;
                continue;
            }
        }
        text += field[i];
    }
    return text;
}

}  // namespace

CCgroupFiles::CCgroupFiles(std::string systemRoot) : m_root(std::move(systemRoot)) {}

std::optional<std::string> CCgroupFiles::Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    std::ostringstream text;
    text << in.rdbuf();
    // An empty file yields an empty string, not nothing: inserting no characters sets a failure
    // flag on the output stream, while only the input stream is tested here.
    return in.bad() ? std::nullopt : std::optional(text.str());
}

CCgroupFiles::Group CCgroupFiles::FindGroup(const std::string& v1Controller) const {
    // Lines "ID:controllers:path"; the unified hierarchy's is "0::path".
    std::string groupPath;
    bool found = false;
    for (const std::string& line : Split(Read(m_root + "/proc/self/cgroup").value_or(""), '\n')) {
        const size_t first = line.find(':');
        const size_t second = first == std::string::npos ? first : line.find(':', first + 1);
        if (second == std::string::npos) {
            continue;
        }
        const std::string controllers = line.substr(first + 1, second - first - 1);
        // Version 1 compares whole names from the comma-separated list, so "cpu" matches
        // "cpu,cpuacct" but not "cpuset" alone.
        const bool match = v1Controller.empty()
                               ? line.substr(0, first) == "0" && controllers.empty()
                               : Contains(Split(controllers, ','), v1Controller);
        if (match) {
            groupPath = line.substr(second + 1);
            found = true;
            break;
        }
    }
    if (!found) {
        return {};
    }
    // Lines "ID parent major:minor root mountpoint options [optional...] - type source super".
    for (const std::string& line :
         Split(Read(m_root + "/proc/self/mountinfo").value_or(""), '\n')) {
        std::vector<std::string> fields;
        std::istringstream in(line);
        for (std::string field; in >> field;) {
            fields.push_back(field);
        }
        // Six fixed fields come first, so the search for the separator starts at index 6 and skips
        // however many optional fields the line has.
        size_t dash = 6;
        while (dash < fields.size() && fields[dash] != "-") {
            ++dash;
        }
        if (fields.size() < 5 || dash + 1 >= fields.size()) {
            continue;
        }
        const std::string& type = fields[dash + 1];
        // A version 1 mount names its controllers among the super options, three fields after the
        // dash.
        const bool match = v1Controller.empty()
                               ? type == "cgroup2"
                               : type == "cgroup" && dash + 3 < fields.size() &&
                                     Contains(Split(fields[dash + 3], ','), v1Controller);
        if (!match) {
            continue;
        }
        const std::string mountRoot = Unescaped(fields[3]);
        const std::string mountPoint = m_root + Unescaped(fields[4]);
        // The mount shows the hierarchy from mountRoot down (a container sees its own group as
        // the root); a group outside it is not visible, and the mount point is the nearest.
        std::string below;
        if (mountRoot == "/") {
            // The root group adds nothing, which keeps a trailing slash off the folder.
            below = groupPath == "/" ? "" : groupPath;
        } else if (groupPath.compare(0, mountRoot.size(), mountRoot) == 0 &&
                   (groupPath.size() == mountRoot.size() || groupPath[mountRoot.size()] == '/')) {
            below = groupPath.substr(mountRoot.size());
        }
        // The first matching mount wins; later ones are not looked at.
        return {mountPoint + below, mountPoint};
    }
    return {};
}

std::vector<std::string> CCgroupFiles::FoldersUpwards(const std::string& v1Controller) const {
    std::vector<std::string> folders;
    const Group group = FindGroup(v1Controller);
    if (group.mountPoint.empty()) {
        return folders;
    }
    // For mount point "/m" and folder "/m/x/y" this gives "/m/x/y", "/m/x" and "/m". The length
    // test comes after the push, so the mount point itself is included and nothing above it is.
    for (std::string folder = group.folder;; folder.erase(folder.rfind('/'))) {
        folders.push_back(folder);
        if (folder.size() <= group.mountPoint.size()) {
            break;
        }
    }
    return folders;
}

std::vector<std::string> CCgroupFiles::ReadUpwards(const std::string& name,
                                                   const std::string& v1Controller) const {
    std::vector<std::string> contents;
    for (const std::string& folder : FoldersUpwards(v1Controller)) {
        // Skipped folders leave no gap, so an index here need not match the same index in
        // FoldersUpwards.
        if (std::optional<std::string> text = Read(folder + "/" + name)) {
            contents.push_back(std::move(*text));
        }
    }
    return contents;
}

}  // namespace imbrica
