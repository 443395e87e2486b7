/*
 * Lets the vexel engine run without a window: the engine asks a CliHost for its settings and hands
 * finished pictures back to it. The constructor attaches the host to its own engine, the setters
 * then fill in the options, and ShowImage keeps the latest picture, including the union that
 * OnAllShifts builds. ComputeAttributeSlots fills the attribute images that SetRows refers to, so
 * it has to run before the engine reads them. Progress is drawn by TerminalProgress once a stream
 * is set and is silent otherwise.
 */
#include "cli/CliHost.h"

#include <cstring>
#include <limits>

#include "frame/Allocate.h"

namespace imbrica::cli {

namespace {

// The percentage line stays open, without a newline, while m_nShownPercent is 0 or more. A status
// text and the destructor close it first, so later output starts on a fresh line.
class TerminalProgress : public IProgress {
public:
    explicit TerminalProgress(std::FILE* stream) : m_pStream(stream) {}
    ~TerminalProgress() override { EndPercentLine(); }

    void SetStatusText(const std::string& text) override {
        EndPercentLine();
        // The label doubles an ampersand to show one.
        std::string shown;
        // Each pair is folded once: "a&&b" shows as "a&b" and "&&&" as "&&".
        for (size_t i = 0; i < text.size(); ++i) {
            shown += text[i];
            if (text[i] == '&' && i + 1 < text.size() && text[i + 1] == '&') {
                ++i;
            }
        }
        std::fprintf(m_pStream, "%s\n", shown.c_str());
        std::fflush(m_pStream);
    }

    // Steps once for every whole point gained since the last step, as the window does.
    void AddProgress(double amount) override {
        m_dAccumulated += amount;
        // The mark moves to the total reached, not to a whole point: three calls of 0.4 step once
        // at 1.2, and the next step waits for about 2.2. One call steps at most once, however
        // large its amount.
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
        // An empty range would divide by zero below.
        if (m_nHigh <= m_nLow) {
            return;
        }
        // 100 is kept as it is, so that the full bar shows. In a range of 0 to 100 the step after
        // it computes 101, which shows as 1, while the position returns to 0.
        int percent = (shown - m_nLow) * 100 / (m_nHigh - m_nLow);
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

CliHost::CliHost(IUserServices& services, int32_t width, int32_t height)
    : m_services(services), m_nWidth(width), m_nHeight(height) {
    m_engine.Attach(this);
}

void CliHost::SetBlock(int32_t blockHeight, int32_t blockWidth, int32_t shiftY, int32_t shiftX) {
    m_nBlockHeight = blockHeight;
    m_nBlockWidth = blockWidth;
    m_nShiftY = shiftY;
    m_nShiftX = shiftX;
}

void CliHost::SetRows(const AttributeSlots& slots, const PickedRows& rows) {
    // Only the address of the slots is kept, so they must outlive their use by this host; the rows
    // are copied.
    m_pSlots = &slots;
    m_rows = rows;
}

void CliHost::GetAttributeRanges(AttributeSelection& selection) const {
    // Cleared first, so rows that are not picked keep the default selection.
    selection = AttributeSelection{};
    if (!m_pSlots) {
        return;
    }
    for (size_t k = 0; k < size_t(kAttributeRowCount); ++k) {
        if (m_rows.picked[k]) {
            selection.pixels[k] = (*m_pSlots)[k].GetData();
            selection.ranges[k] = RangeOfRow(m_rows.centre[k], m_rows.width[k]);
        }
    }
}

// Copies the pixels because the caller's buffer may be short-lived: OnAllShifts frees its union on
// return. A 3 x 2 picture takes 6 bytes in grey and 18 in colour.
void CliHost::ShowImage(const uint8_t* pixels, bool grey) {
    const size_t bytes = size_t(m_nWidth) * size_t(m_nHeight) * (grey ? 1 : 3);
    m_pShown = AllocateBytes(bytes);
    if (!m_pShown) {
        FatalLowMemory(m_services);
    }
    std::memcpy(m_pShown.get(), pixels, bytes);
}

void CliHost::OnAllShifts() {
    if (!IsChecked(ViewCheck::AllShifts)) {
        m_engine.RecomputeApproximation();
        return;
    }
    const size_t bytes = size_t(m_nWidth) * size_t(m_nHeight);
    std::unique_ptr<uint8_t[]> shiftUnion = AllocateBytes(bytes);
    if (!shiftUnion) {
        FatalLowMemory(m_services);
    }
    std::memset(shiftUnion.get(), 0, bytes);
    m_engine.ComputeShiftUnion(shiftUnion.get());
    ShowImage(shiftUnion.get(), true);
}

std::unique_ptr<IProgress> CliHost::OpenProgress(const std::string&) {
    if (m_pProgressStream) {
        return MakeTerminalProgress(m_pProgressStream);
    }
    return std::make_unique<SilentProgress>();
}

void ComputeAttributeSlots(const CFrameSource& source, const std::array<bool, 9>& needed,
                           AttributeSlots& slots, IUserServices& services) {
    // Multiplied in 64 bits and checked before the count is narrowed for AllocateData: 50000 x
    // 50000 is 2500000000, more than int32_t holds.
    const int64_t pixelCount = int64_t(source.Width()) * source.Height();
    if (pixelCount > std::numeric_limits<int32_t>::max()) {
        FatalLowMemory(services, 1, "Fatal error");
    }
    for (size_t k = 0; k < size_t(kAttributeSlotCount); ++k) {
        if (!needed[k]) {
            continue;
        }
        const AttributeSlotInfo& info = kAttributeSlotInfo[k];
        CAttributeImage& slot = slots[k];
        slot.SetCaption(info.caption);
        // The slot needs its buffer before the compute method fills it.
        slot.AllocateData(int32_t(pixelCount), services);
        (slot.*info.compute)(source.Pixels(), nullptr);
    }
}

}  // namespace imbrica::cli
