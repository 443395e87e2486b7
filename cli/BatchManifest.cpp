// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/BatchManifest.h"

#include <charconv>
#include <cstdio>
#include <fstream>

#include "cli/BatchReports.h"

namespace imbrica::cli {

namespace {

// Reads the JSON string that starts at text[at] (a quote); false when there is none.
bool ReadString(const std::string& text, size_t& at, std::string& value) {
    // On success at ends just past the closing quote; text that runs out before that quote returns
    // false, with value perhaps partly filled.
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
                if (at + 4 >= text.size() ||
                    std::from_chars(text.data() + at + 1, text.data() + at + 5, code, 16).ec !=
                        std::errc()) {
                    return false;
                }
                value += char(code);  // only control bytes are written this way
                // Leaves at on the last digit; the loop's own ++at then moves past it.
                at += 4;
                break;
            }
            default:
                // A quote or backslash after the backslash stands for itself.
                value += text[at];
                break;
        }
    }
    return false;
}

// The value after "name": in a line, as a string or an integer.
bool Field(const std::string& line, const std::string& name, std::string& value) {
    // Searches for the name with its quotes, colon and space exactly as Save writes them. A file
    // name cannot imitate a key: JsonString puts a backslash before each quote inside a string, so
    // the closing quote of the key would not match.
    const std::string key = JsonString(name) + ": ";
    size_t at = line.find(key);
    if (at == std::string::npos) {
        return false;
    }
    at += key.size();
    if (at < line.size() && line[at] == '"') {
        return ReadString(line, at, value);
    }
    // A number runs up to the next comma or brace: from "frame": 12, "size" it takes 12.
    const size_t end = line.find_first_of(",}", at);
    value = line.substr(at, end == std::string::npos ? std::string::npos : end - at);
    return !value.empty();
}

// False when the text does not start with a number or the number does not fit 64 bits.
bool Integer(const std::string& text, int64_t& value) {
    return std::from_chars(text.data(), text.data() + text.size(), value).ec == std::errc();
}

}  // namespace

// Quotes text and escapes it so that the result holds no line break. Load depends on this, as it
// reads the manifest one line per picture.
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
            // The cast matters where char is signed: a UTF-8 byte such as 0xC3 would be negative
            // and pass for a control byte. As it is, such bytes are copied unchanged.
            out += "\\r";
        } else if (static_cast<unsigned char>(c) < 0x20) {
            // An escape is 6 characters and the terminator, which fits in 8.
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", unsigned(c));
            out += escaped;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

// Replaces whatever was held. The options are stored before any early return, so a later Save
// writes the current ones even when nothing could be loaded.
void CBatchManifest::Load(const std::string& path, const std::string& options) {
    m_strOptions = options;
    m_entries.clear();
    std::ifstream in(path, std::ios::binary);
    std::string line;
    std::string value;
    // The first line is the opening brace and the second holds the options, so two reads come
    // before the comparison.
    if (!std::getline(in, line) || !std::getline(in, line) || !Field(line, "options", value) ||
        value != options) {
        return;  // none, or made with other options: every picture is made afresh
    }
    while (std::getline(in, line)) {
        std::string input, frame, size, mtime;
        ManifestEntry entry;
        int64_t frameIndex = 0;
        // A line lacking any of these fields is skipped, which also takes care of the closing
        // bracket and brace. A damaged line costs only its own picture, which is then made again.
        if (!Field(line, "input", input) || !Field(line, "frame", frame) ||
            !Field(line, "size", size) || !Field(line, "mtime_ns", mtime) ||
            !Integer(frame, frameIndex) || !Integer(size, entry.size) ||
            !Integer(mtime, entry.mtimeNanoseconds)) {
            continue;
        }
        // The result is not checked: without the field, output stays empty.
        Field(line, "output", entry.output);
        std::string stats;
        if (Field(line, "stats", stats)) {
            // "name value" lines, as the stats command prints them.
            size_t start = 0;
            while (start < stats.size()) {
                // The last item may lack its newline; it then ends with the text, and start moves
                // past the end to finish the loop.
                size_t end = stats.find('\n', start);
                if (end == std::string::npos) {
                    end = stats.size();
                }
                const std::string item = stats.substr(start, end - start);
                const size_t space = item.find(' ');
                if (space != std::string::npos) {
                    entry.stats.emplace_back(item.substr(0, space), item.substr(space + 1));
                }
                start = end + 1;
            }
        }
        // If two lines have the same input and frame, the later one wins.
        m_entries[{input, frameIndex}] = std::move(entry);
    }
}

// The layout is a contract with Load: options on the second line, each picture on a line of its
// own, and one space after every colon. Spreading an entry over several lines would make Load drop
// it.
bool CBatchManifest::Save(const std::string& path) const {
    std::string text = "{\n  \"options\": " + JsonString(m_strOptions) + ",\n  \"pictures\": [\n";
    size_t written = 0;
    for (const auto& [key, entry] : m_entries) {
        std::string stats;
        for (const auto& [name, value] : entry.stats) {
            // Joins the measures as "name value" lines, which Load splits again at the first
            // space, so a value may contain spaces but a name may not.
            stats += name + " " + value + "\n";
        }
        // Every entry but the last is followed by a comma: with 3 entries, written reaches 1, 2
        // and 3, and only the first two are below 3.
        text += "    {\"input\": " + JsonString(key.first) +
                ", \"frame\": " + std::to_string(key.second) +
                ", \"size\": " + std::to_string(entry.size) +
                ", \"mtime_ns\": " + std::to_string(entry.mtimeNanoseconds) +
                ", \"output\": " + JsonString(entry.output) +
                (entry.stats.empty() ? "" : ", \"stats\": " + JsonString(stats)) + "}" +
                (++written < m_entries.size() ? "," : "") + "\n";
    }
    text += "  ]\n}\n";
    return WriteReplacing(path, text);
}

// Gives null for an unknown picture. The pointer leads into m_entries, so it must not be kept
// across a Load, which clears them.
const ManifestEntry* CBatchManifest::Find(const Key& key) const {
    const auto it = m_entries.find(key);
    return it == m_entries.end() ? nullptr : &it->second;
}

}  // namespace imbrica::cli
