// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace imbrica::cli {

// What a batch made of one picture: the input's size and modification time when it was read,
// the output's name below the output folder ("" for stats) and, for stats, the measures as
// name and value pairs in their order.
struct ManifestEntry {
    int64_t size = 0;
    int64_t mtimeNanoseconds = 0;
    std::string output;
    std::vector<std::pair<std::string, std::string>> stats;
};

// The record of a batch's output folder (DIR/.imbrica-batch.json): the options the outputs were
// made with and one entry per finished picture, keyed by input path and frame. JSON, an entry
// a line.
class CBatchManifest {
public:
    using Key = std::pair<std::string, int64_t>;

    // Reads the manifest of a folder; a missing or unreadable one, or one made with other
    // options, holds no entry.
    void Load(const std::string& path, const std::string& options);
    // Writes it through a replacing file; false when that fails.
    bool Save(const std::string& path) const;

    const ManifestEntry* Find(const Key& key) const;
    void Put(const Key& key, ManifestEntry entry) { m_entries[key] = std::move(entry); }
    const std::map<Key, ManifestEntry>& Entries() const { return m_entries; }

private:
    std::string m_strOptions;
    std::map<Key, ManifestEntry> m_entries;
};

// A JSON string literal of text, quotes included.
std::string JsonString(const std::string& text);

}  // namespace imbrica::cli
