// "Save Table": the save chooser, then the engine writes the decision table of the picked rows
// with its progress window.
#include "app/ImbricaDlg.h"

namespace imbrica {

void CImbricaDlg::OnSaveTable() {
    std::string fileName;
    ChooseFile(fileName, false);
    if (fileName.empty()) {
        return;  // cancelled
    }
    if (m_engine.WriteDecisionTable(fileName)) {
        ShowStatusMessage(tr("Saved the table %1").arg(QString::fromStdString(fileName)));
    }
}

}  // namespace imbrica
