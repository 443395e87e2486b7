// SPDX-License-Identifier: GPL-3.0-or-later
// "Save Table": the save chooser, then the engine writes the decision table of the picked rows
// with its progress window.
#include "app/ImbricaDlg.h"
#include "frame/StatusMessages.h"
#include "output/OutputOverInput.h"
#include "table/EngineTable.h"

namespace imbrica {

void CImbricaDlg::OnSaveTable() {
    // A clip's table is of the frame shown, and the name offered says which.
    const std::string fileName =
        m_services.ChooseFileNamed(FileChooserMode::Save, SuggestedSaveName(".tab"));
    if (fileName.empty()) {
        return;  // cancelled
    }
    if (RefuseSaveOverLoadedFile(fileName)) {
        return;
    }
    AttributeSelection selection;
    GetAttributeRanges(selection);
    // The window says what is being done: writing the table, not creating attributes.
    std::unique_ptr<IProgress> progress = OpenProgress(tr("Saving table").toStdString());
    const Status status = WriteDecisionTable(Engine(), fileName, selection, *progress);
    // A failure is shown while the progress window is still open.
    const bool written = ReportStatus(m_services, status, fileName);
    progress.reset();  // closes the window, which enables the main window again
    if (written) {
        ShowStatusMessage(tr("Saved the table %1").arg(QString::fromStdString(fileName)));
    } else {
        m_services.ChosenFileFailed();
    }
}

bool CImbricaDlg::RefuseSaveOverLoadedFile(const std::string& fileName) {
    const std::string refusal = OutputOverInput({fileName}, {m_strShownFile, m_strFileName});
    if (refusal.empty()) {
        return false;
    }
    m_services.ShowMessage(refusal, {}, MessageIcon::Error);
    return true;
}

}  // namespace imbrica
