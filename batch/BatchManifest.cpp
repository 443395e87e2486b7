// SPDX-License-Identifier: GPL-3.0-or-later
#include "batch/BatchManifest.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <fstream>

#include "batch/BatchOutputPath.h"
#include "batch/BatchReports.h"

namespace imbrica {

namespace {

// Reads the JSON string that starts at text[at] (a quote); false when there is none.
bool ReadString(const std::string& text, size_t& at, std::string& value) {
    // On success, at ends just past the closing quote. Text that runs out before that quote gives
    // false, with value perhaps partly filled, so a line cut off inside a string is recognised.
    if (at >= text.size() || text[at] != '"') {
        return false;
    }
    value.clear();
    for (++at; at < text.size(); ++at) {
        const char c = text[at];
        if (c == '"') {
            ++at;
            return true;
        }
        if (c != '\\') {
            value += c;
            continue;
        }
        if (++at >= text.size()) {
            return false;
        }
        switch (text[at]) {
            case 'n':
                value += '\n';
                break;
            case 't':
                value += '\t';
                break;
            case 'r':
                value += '\r';
                break;
            case 'u': {
                unsigned code = 0;
                // at stands on the "u" and the four digits are at + 1 to at + 4, so the last of
                // them must still lie inside the text.
                if (at + 4 >= text.size() ||
                    std::from_chars(text.data() + at + 1, text.data() + at + 5, code, 16).ec !=
                        std::errc()) {
                    return false;
                }
                value += char(code);  // only control bytes are written this way
                // Leaves at on the last digit; the loop's own step then moves past it.
                at += 4;
                break;
            }
            default:
                value += text[at];
                break;
        }
    }
    return false;
}

// The value after "name": in a line, as a string or an integer.
bool Field(const std::string& line, const std::string& name, std::string& value) {
    // The key must match the writer's spacing exactly. Its quotes keep "size" from matching inside
    // "output_size", and text inside a value cannot pass for a key, because JsonString puts a
    // backslash before every quote there.
    const std::string key = JsonString(name) + ": ";
    size_t at = line.find(key);
    if (at == std::string::npos) {
        return false;
    }
    at += key.size();
    if (at < line.size() && line[at] == '"') {
        return ReadString(line, at, value);
    }
    const size_t end = line.find_first_of(",}", at);
    value = line.substr(at, end == std::string::npos ? std::string::npos : end - at);
    return !value.empty();
}

// Fails when there is no leading number or it overflows, and leaves value as it was.
bool Integer(const std::string& text, int64_t& value) {
    return std::from_chars(text.data(), text.data() + text.size(), value).ec == std::errc();
}

}  // namespace

// Escaping line feeds keeps every entry on one line, which the line-by-line reading in Load
// depends on.
std::string JsonString(const std::string& text) {
    std::string out = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c == '\r') {
            // Where char is signed, bytes from 0x80 up are negative and would pass for control
            // bytes without the cast. With it they go out unchanged, so a file name in any
            // encoding comes back byte for byte.
            out += "\\r";
        } else if (static_cast<unsigned char>(c) < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", unsigned(c));
            out += escaped;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

namespace {

bool OptionsLine(std::istream& in, const std::string& options) {
    std::string line;
    std::string value;
    return std::getline(in, line) && Field(line, "options", value) && value == options;
}

// One entry line of the manifest or its journal; false for any other line.
bool ParseEntry(const std::string& line, CBatchManifest::Key& key, ManifestEntry& entry) {
    std::string frame, size, mtime;
    // These four fields are required, so the brackets and the options line of the manifest are
    // turned down here. The fields read further down are optional and keep their defaults when
    // absent.
    if (!Field(line, "input", key.first) || !Field(line, "frame", frame) ||
        !Field(line, "size", size) || !Field(line, "mtime_ns", mtime) ||
        !Integer(frame, key.second) || !Integer(size, entry.size) ||
        !Integer(mtime, entry.mtimeNanoseconds)) {
        return false;
    }
    Field(line, "output", entry.output);
    std::string value;
    int64_t* const written[] = {&entry.written.size, &entry.written.mtimeNanoseconds,
                                &entry.written.ctimeNanoseconds};
    const char* const names[] = {"output_size", "output_mtime_ns", "output_ctime_ns"};
    for (int i = 0; i < 3; ++i) {
        if (Field(line, names[i], value)) {
            Integer(value, *written[i]);
        }
    }
    std::string stats;
    if (Field(line, "stats", stats)) {
        // "name value" lines, as the stats command prints them.
        size_t start = 0;
        while (start < stats.size()) {
            size_t end = stats.find('\n', start);
            if (end == std::string::npos) {
                end = stats.size();
            }
            // Splits at the first space, so a value may hold spaces but a name may not: "a 1 2"
            // gives "a" and "1 2". An item without a space is dropped.
            const std::string item = stats.substr(start, end - start);
            const size_t space = item.find(' ');
            if (space != std::string::npos) {
                entry.stats.emplace_back(item.substr(0, space), item.substr(space + 1));
            }
            start = end + 1;
        }
    }
    return true;
}

// The manifest and the journal share this form, and ParseEntry reads it back; a field renamed here
// must be renamed there too.
std::string EntryText(const CBatchManifest::Key& key, const ManifestEntry& entry) {
    std::string stats;
    for (const auto& [name, value] : entry.stats) {
        stats += name + " " + value + "\n";
    }
    std::string text = "{\"input\": " + JsonString(key.first) +
                       ", \"frame\": " + std::to_string(key.second) +
                       ", \"size\": " + std::to_string(entry.size) +
                       ", \"mtime_ns\": " + std::to_string(entry.mtimeNanoseconds) +
                       ", \"output\": " + JsonString(entry.output);
    if (!entry.output.empty()) {
        text += ", \"output_size\": " + std::to_string(entry.written.size) +
                ", \"output_mtime_ns\": " + std::to_string(entry.written.mtimeNanoseconds) +
                ", \"output_ctime_ns\": " + std::to_string(entry.written.ctimeNanoseconds);
    }
    return text + (entry.stats.empty() ? "" : ", \"stats\": " + JsonString(stats)) + "}";
}

std::string OptionsText(const std::string& options) {
    return "{\"options\": " + JsonString(options) + "}\n";
}

}  // namespace

FileState RegularFileState(const std::string& path) {
    struct stat info {};
    // lstat looks at a link itself, not its target, so a symbolic link gives the same empty state
    // as a missing file.
    if (lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
        return {};
    }
    return {int64_t(info.st_size),
            int64_t(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec,
            int64_t(info.st_ctim.tv_sec) * 1'000'000'000 + info.st_ctim.tv_nsec};
}

std::string JournalPath(const std::string& manifestPath) {
    return manifestPath + "-journal";
}

void CBatchManifest::Load(const std::string& path, const std::string& options) {
    m_strOptions = options;
    m_entries.clear();
    m_nJournalled = 0;
    m_nSaved = 0;
    if (path.empty()) {
        return;
    }
    // The journal is read second because its entries are newer: one with the same key replaces the
    // manifest's. Each file is checked against the options by itself, so a missing manifest does
    // not keep the journal from being read.
    for (const std::string& file : {path, JournalPath(path)}) {
        std::ifstream in(file, std::ios::binary);
        if (file == path) {
            std::string opening;
            // Save puts a lone "{" on the first line and the options on the second, while a
            // journal starts with its options.
            if (!std::getline(in, opening) || !OptionsLine(in, options)) {
                continue;  // none, or made with other options: every picture is made afresh
            }
        } else if (!OptionsLine(in, options)) {
            continue;
        }
        Key key;
        ManifestEntry entry;
        // The entry is reset after every line, parsed or not, as ParseEntry appends to stats and
        // leaves absent fields alone.
        for (std::string line; std::getline(in, line); entry = {}) {
            if (ParseEntry(line, key, entry)) {
                m_entries[key] = std::move(entry);
            }
        }
    }
    m_nSaved = m_entries.size();
}

bool CBatchManifest::Save(const std::string& path) {
    std::string text = "{\n  \"options\": " + JsonString(m_strOptions) + ",\n  \"pictures\": [\n";
    size_t written = 0;
    for (const auto& [key, entry] : m_entries) {
        // Each entry but the last takes a comma: with 3 entries, written reaches 3 on the last and
        // none is added.
        text += "    " + EntryText(key, entry) + (++written < m_entries.size() ? "," : "") + "\n";
    }
    text += "  ]\n}\n";
    // The journal goes only once the new manifest is in place, so a failure here loses no entry.
    // If the program stops between the two steps, the next Load merely reads the same entries
    // twice.
    if (!WriteReplacing(path, text)) {
        return false;
    }
    // The manifest now holds every entry of the journal.
    const std::string journal = JournalPath(path);
    unlink(journal.c_str());
    m_nJournalled = 0;
    m_nSaved = m_entries.size();
    return true;
}

bool CBatchManifest::Record(const std::string& path, const Key& key, ManifestEntry entry) {
    m_entries[key] = std::move(entry);
    // Rewriting everything for each picture would cost ever more as the batch grows. Starting
    // empty with distinct keys, records 1 to 64 are appended and the 65th saves all 65; the next
    // 65 are appended and the 131st saves again. The size about doubles between rewrites.
    if (m_nJournalled >= std::max<size_t>(m_nSaved, 64)) {
        return Save(path);
    }
    ++m_nJournalled;
    // The entry is already in m_entries, so Save stores it too when the append fails.
    return AppendJournal(path, m_strOptions, key, m_entries[key]) || Save(path);
}

bool AppendJournal(const std::string& manifestPath, const std::string& options,
                   const CBatchManifest::Key& key, const ManifestEntry& entry) {
    const std::string path = JournalPath(manifestPath);
    constexpr int kFlags = O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC;
    // A link planted at the name is replaced; one planted between the two calls is refused.
    const int fd = UnlinkSharedName(path) ? open(path.c_str(), kFlags, 0666) : -1;
    if (fd < 0) {
        return false;
    }
    struct stat info {};
    // A new or empty journal gets its options line together with the first entry; without that
    // line Load would pass the journal over.
    std::string text = fstat(fd, &info) == 0 && info.st_size == 0 ? OptionsText(options) : "";
    text += EntryText(key, entry) + "\n";
    // One write: a line is in the journal whole, or (when the system cuts it short) ends in a
    // part that the load passes over.
    bool written = true;
    // Goes on after a short write from where it stopped and retries an interrupted one; any other
    // error, or no progress, ends the loop.
    for (size_t at = 0; written && at < text.size();) {
        const ssize_t n = write(fd, text.data() + at, text.size() - at);
        written = n > 0 || (n < 0 && errno == EINTR);
        at += n > 0 ? size_t(n) : 0;
    }
    // close comes first in the condition so that the descriptor is released even when the write
    // failed.
    return close(fd) == 0 && written;
}

// The result points into m_entries and is not a copy, so it must not be kept across a Load, which
// clears them.
const ManifestEntry* CBatchManifest::Find(const Key& key) const {
    const auto it = m_entries.find(key);
    return it == m_entries.end() ? nullptr : &it->second;
}

}  // namespace imbrica
