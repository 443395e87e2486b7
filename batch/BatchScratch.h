// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <vector>

namespace imbrica {

// A run's private folder in the temporary folder ($TMPDIR, else /tmp): PREFIX-XXXXXX, holding
// a file "lock" that the run keeps locked (flock) for as long as it lives. A folder of that
// kind whose lock nobody holds is left from a run that was killed, and may be removed.
class CBatchScratch {
public:
    CBatchScratch() = default;
    ~CBatchScratch() { Remove(); }
    CBatchScratch(const CBatchScratch&) = delete;
    CBatchScratch& operator=(const CBatchScratch&) = delete;

    // Makes the folder and takes its lock; false when either fails (nothing is left then).
    bool Make(const std::string& prefix);
    // Removes the folder and everything in it, and gives up the lock.
    void Remove();

    const std::string& Path() const { return m_strPath; }

private:
    std::string m_strPath;
    int m_nLock = -1;
};

// The prefixes of the private folders: the batch's own, a Dask task's (its clip frames) and the
// Python runner's try of the options.
inline constexpr const char* kBatchScratchPrefix = "imbrica-batch-";
inline constexpr const char* kFramesScratchPrefix = "imbrica-frames-";
inline constexpr const char* kProbeScratchPrefix = "imbrica-probe-";
inline const std::vector<std::string> kScratchPrefixes{kBatchScratchPrefix, kFramesScratchPrefix,
                                                       kProbeScratchPrefix};

// The temporary folder: $TMPDIR, else /tmp.
std::string TemporaryFolder();

// Removes the folders of this user in the temporary folder whose names start with one of the
// prefixes and whose lock no live run holds; a folder without a lock file is left alone (it
// may be one being made). How many were removed.
int RemoveStaleScratch(const std::vector<std::string>& prefixes);

}  // namespace imbrica
