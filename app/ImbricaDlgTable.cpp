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
    m_engine.WriteDecisionTable(fileName);
}

}  // namespace imbrica
