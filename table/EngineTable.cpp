// SPDX-License-Identifier: GPL-3.0-or-later
#include "table/EngineTable.h"

#include "table/DecisionTableWriter.h"
#include "vexel/VexelEngine.h"

namespace imbrica {

// The ranges as the centres and widths give them: the table never snaps to bins, whatever the
// new vexel's mode, "K-means bins" and "Entropy" say.
Status WriteDecisionTable(const CVexelEngine& engine, const std::string& fileName,
                          const AttributeSelection& selection, IProgress& progress) {
    return WriteDecisionTableFile(fileName, selection,
                                  int64_t(engine.Width()) * int64_t(engine.Height()), progress,
                                  TableWriteOptions{.format = TableFormatOfName(fileName)});
}

}  // namespace imbrica
