// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/BatchProgress.h"

#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "batch/BatchProgressLines.h"

namespace imbrica::cli {

// Counts finished pictures and reports them on standard error, as one redrawn line on a terminal,
// or line by line elsewhere or on request. Finished updates the counts before Redraw uses them.
// m_bDrawn records that the cursor rests on an unfinished line, which Interrupted and End first
// close with a newline.
CBatchProgress::CBatchProgress(int total, bool lines)
    : m_nTotal(total),
      m_bLines(lines || !isatty(STDERR_FILENO)),
      m_start(std::chrono::steady_clock::now()) {}

void CBatchProgress::Finished(const std::string& picture, bool done, const std::string& message,
                              const std::vector<std::string>& warnings) {
    ++m_nFinished;
    m_nFailed += !done;
    if (m_bLines) {
        std::fputs(BatchFinishedLine(m_nFinished, m_nTotal, picture, done, message).c_str(),
                   stderr);
    } else if (m_bDrawn && !warnings.empty()) {
        // Clears the drawn line to make room for the warnings; Redraw puts it back below them.
        std::fputs("\r\033[K", stderr);
    }
    for (const std::string& warning : warnings) {
        std::fputs(BatchWarningLine(picture, warning).c_str(), stderr);
    }
    if (!m_bLines) {
        Redraw();
    }
}

void CBatchProgress::Redraw() {
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - m_start).count();
    // An average since the start: 10 of 40 pictures in 5 seconds give 2 a second, so 15 seconds
    // are left, shown as 0:15.
    const double rate = seconds > 0 ? m_nFinished / seconds : 0;
    const long left = rate > 0 ? long((m_nTotal - m_nFinished) / rate + 0.5) : 0;
    std::fprintf(stderr, "\r\033[K%d/%d pictures, %d failed, %.1f pictures/s, %ld:%02ld left",
                 m_nFinished, m_nTotal, m_nFailed, rate, left / 60, left % 60);
    std::fflush(stderr);
    m_bDrawn = true;
}

void CBatchProgress::Interrupted() {
    std::fprintf(stderr, "%sinterrupted after %d of %d pictures\n", m_bDrawn ? "\n" : "",
                 m_nFinished, m_nTotal);
}

void CBatchProgress::End(int done, int skipped, int failed) {
    std::fprintf(stderr, "%s%s", m_bDrawn ? "\n" : "", BatchEndLine(done, skipped, failed).c_str());
}

}  // namespace imbrica::cli
