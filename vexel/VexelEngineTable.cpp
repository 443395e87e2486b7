// SPDX-License-Identifier: GPL-3.0-or-later
#include "table/DecisionTableWriter.h"
#include "vexel/VexelEngine.h"

namespace imbrica {

// The ranges as the centres and widths give them: the table never snaps to bins, whatever the
// new vexel's mode, "K-means bins" and "Entropy" say.
Status CVexelEngine::WriteDecisionTable(const std::string& fileName,
                                        const AttributeSelection& selection,
                                        IProgress& progress) const {
    return WriteDecisionTableFile(fileName, selection, int64_t(m_nWidth) * int64_t(m_nHeight),
                                  progress, TableWriteOptions{.format = TableFormatOfName(fileName)});
}

}  // namespace imbrica
