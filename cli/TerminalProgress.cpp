// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/TerminalProgress.h"

#include <unistd.h>

#include <string>

#include "frame/LabelText.h"

namespace imbrica::cli {

namespace {

// Prints status text as whole lines and progress as a percentage that a carriage return rewrites
// in place. AddProgress gathers fractional amounts and calls Step, which moves the position and
// prints when the percentage changes. The shown percentage is shared state: zero or more means an
// unfinished line, which SetStatusText and the destructor end with a newline. The stream is never
// closed here and must outlive the object.
class TerminalProgress : public IProgress {
public:
    explicit TerminalProgress(std::FILE* stream) : m_pStream(stream) {}
    ~TerminalProgress() override { EndPercentLine(); }

    void SetStatusText(const std::string& text) override {
        EndPercentLine();
        std::fprintf(m_pStream, "%s\n", LabelText(text).c_str());
        std::fflush(m_pStream);
    }

    // Steps once for every whole point gained since the last step, as the window does.
    void AddProgress(double amount) override {
        m_dAccumulated += amount;
        // The mark moves to the full sum, not to the whole point: with amounts of 0.4 the steps
        // come at 1.2 and 2.4.
        if (m_dAccumulated - m_dAccumulatedAtStep >= 1.0) {
            Step();
            m_dAccumulatedAtStep = m_dAccumulated;
        }
    }

    void SetBarRange(int low, int high) override {
        m_nLow = low;
        m_nHigh = high;
        m_nPosition = low;
    }

    void Step() override {
        const int shown = m_nPosition + 1;
        // The bar starts over once it passes its high end.
        m_nPosition = shown > m_nHigh ? m_nLow : shown;
        // An empty range has no percentage, and equal ends would make the division below one by
        // zero.
        if (m_nHigh <= m_nLow) {
            return;
        }
        int percent = (shown - m_nLow) * 100 / (m_nHigh - m_nLow);
        // 100 is kept so that a full bar reads 100%; in a range of 0 to 100 the step past it gives
        // 101 and reads 1%.
        if (percent != 100) {
            percent %= 100;
        }
        if (percent != m_nShownPercent) {
            m_nShownPercent = percent;
            std::fprintf(m_pStream, "\r%3d%%", percent);
            std::fflush(m_pStream);
        }
    }

private:
    void EndPercentLine() {
        if (m_nShownPercent >= 0) {
            std::fputc('\n', m_pStream);
            std::fflush(m_pStream);
            m_nShownPercent = -1;
        }
    }

    std::FILE* m_pStream;
    int m_nLow = 0;
    int m_nHigh = 100;
    int m_nPosition = 0;
    int m_nShownPercent = -1;  // nothing on the percentage line yet
    double m_dAccumulated = 0.0;
    double m_dAccumulatedAtStep = 0.0;
};

}  // namespace

std::unique_ptr<IProgress> MakeTerminalProgress(std::FILE* stream) {
    return std::make_unique<TerminalProgress>(stream);
}

std::unique_ptr<IProgress> MakeProgressFor(std::FILE* stream) {
    if (isatty(fileno(stream))) {
        return MakeTerminalProgress(stream);
    }
    return std::make_unique<SilentProgress>();
}

}  // namespace imbrica::cli
