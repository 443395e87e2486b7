#include <memory>

#include "table/DecisionTableWriter.h"
#include "vexel/VexelEngine.h"

namespace imbrica {

bool CVexelEngine::WriteDecisionTable(std::string fileName) {
    IVexelHost& host = *m_pDlg;
    const int64_t pixelCount = int64_t(m_nWidth) * int64_t(m_nHeight);

    std::unique_ptr<IProgress> progress = host.OpenProgress();
    if (!progress) {
        progress = std::make_unique<SilentProgress>();  // the host could not open one
    }
    progress->SetBarRange(0, 100);
    progress->SetStatusText(kPreparingAttributesText);

    // The ranges as the centres and widths give them: the table never snaps to bins, whatever
    // the mode, "K-means bins" and "Entropy" say.
    AttributeSelection selection;
    host.GetAttributeRanges(selection);
    const CDecisionTableWriter writer(selection, pixelCount);
    progress->SetStatusText(DecisionTableStatus(pixelCount, writer.AttributeCount(), fileName));

    const bool written = writer.Write(fileName, *progress, host.Services());
    progress.reset();  // closes the window, which enables the main window again
    return written;
}

}  // namespace imbrica
