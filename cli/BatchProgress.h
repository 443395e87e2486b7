// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>
#include <string>
#include <vector>

namespace imbrica::cli {

// A batch's progress on standard error: on a terminal one line redrawn in place (pictures
// done of all, failures, pictures per second, time left), otherwise one line per finished
// picture; the last line always "N done, M skipped, K failed". A done picture's warnings
// follow its line, or go above the line redrawn in place.
class CBatchProgress {
public:
    CBatchProgress(int total, bool lines);

    void Finished(const std::string& picture, bool done, const std::string& message,
                  const std::vector<std::string>& warnings);
    void Interrupted();
    void End(int done, int skipped, int failed);

private:
    void Redraw();

    int m_nTotal;
    int m_nFinished = 0;
    int m_nFailed = 0;
    bool m_bLines;
    bool m_bDrawn = false;
    std::chrono::steady_clock::time_point m_start;
};

}  // namespace imbrica::cli
