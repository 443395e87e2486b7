// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace imbrica {

// The manifest's name in a batch's output folder.
inline constexpr const char* kBatchManifestName = ".imbrica-batch.json";

// A file's size, modification time and change time (which no one can set back) as a batch
// records them; all 0 for a file that is not there or not a regular file.
struct FileState {
    int64_t size = 0;
    int64_t mtimeNanoseconds = 0;
    int64_t ctimeNanoseconds = 0;

    bool operator==(const FileState&) const = default;
};
// The state of the regular file at path (a symbolic link is not followed).
FileState RegularFileState(const std::string& path);

// What a batch made of one picture: the input's size and modification time when it was read,
// the output's name below the output folder ("" for stats), the output's state once it was
// written and, for stats, the measures as name and value pairs in their order.
struct ManifestEntry {
    int64_t size = 0;
    int64_t mtimeNanoseconds = 0;
    std::string output;
    std::vector<std::pair<std::string, std::string>> stats;
    FileState written;
};

// The record of a batch's output folder (DIR/.imbrica-batch.json): the options the outputs were
// made with and one entry per finished picture, keyed by input path and frame. JSON, an entry
// a line. Each picture is recorded as it finishes by a line appended to a journal beside it
// (DIR/.imbrica-batch.json-journal), which costs the same however many pictures there are; a
// save writes the whole manifest and removes the journal, and a load reads both, so a batch
// killed at any moment has every finished picture on record.
class CBatchManifest {
public:
    using Key = std::pair<std::string, int64_t>;

    // Reads the manifest of a folder and its journal; a missing or unreadable one, or one made
    // with other options, holds no entry.
    void Load(const std::string& path, const std::string& options);
    // Writes it through a replacing file and removes its journal; false when that fails.
    bool Save(const std::string& path);

    const ManifestEntry* Find(const Key& key) const;
    void Put(const Key& key, ManifestEntry entry) { m_entries[key] = std::move(entry); }
    // Puts the entry and appends it to the journal of the manifest at path, saving the whole
    // manifest instead once the journal holds as many entries as the manifest did at its last
    // save (so that the saves cost a constant per picture). False when neither can be written.
    bool Record(const std::string& path, const Key& key, ManifestEntry entry);
    const std::map<Key, ManifestEntry>& Entries() const { return m_entries; }

private:
    std::string m_strOptions;
    std::map<Key, ManifestEntry> m_entries;
    size_t m_nJournalled = 0;  // entries in the journal since the last save
    size_t m_nSaved = 0;       // entries in the manifest at the last save
};

// The journal of the manifest at path.
std::string JournalPath(const std::string& manifestPath);

// Appends an entry to the journal of the manifest at path (made with its options line when
// there is none; a symbolic or hard link there is replaced, never written through). False when
// that fails.
bool AppendJournal(const std::string& manifestPath, const std::string& options,
                   const CBatchManifest::Key& key, const ManifestEntry& entry);

// A JSON string literal of text, quotes included.
std::string JsonString(const std::string& text);

}  // namespace imbrica
