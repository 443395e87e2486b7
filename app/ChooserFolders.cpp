// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ChooserFolders.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

#include "app/DesktopSettings.h"

namespace imbrica {

// A remembered folder counts only while it still exists on disk, so one deleted since falls
// through to this run's last folder.
QString CChooserFolders::StartFolder(FileChooserMode mode) const {
    const QString remembered = m_pSettings ? ChooserFolder(*m_pSettings, mode) : QString();
    if (!remembered.isEmpty() && QFileInfo(remembered).isDir()) {
        return remembered;
    }
    return m_bUsed && !m_strLastFolder.isEmpty() ? m_strLastFolder : QDir::currentPath();
}

void CChooserFolders::Chosen(FileChooserMode mode, const QString& file) {
    // The snapshot has to be taken before the lines below overwrite what it holds. It covers one
    // choice: another call replaces it.
    m_before = Before{mode, m_strLastFolder, m_bUsed,
                      m_pSettings ? ChooserFolder(*m_pSettings, mode) : QString()};
    m_strLastFolder = QFileInfo(file).absolutePath();
    m_bUsed = true;
    if (m_pSettings) {
        SetChooserFolder(*m_pSettings, mode, m_strLastFolder);
    }
}

// Puts back both the run's folder and the setting of the mode chosen with. The snapshot is then
// dropped, so a second call in a row changes nothing.
void CChooserFolders::ChosenFileFailed() {
    if (!m_before) {
        return;
    }
    m_strLastFolder = m_before->lastFolder;
    m_bUsed = m_before->used;
    if (m_pSettings) {
        SetChooserFolder(*m_pSettings, m_before->mode, m_before->remembered);
    }
    m_before.reset();
}

}  // namespace imbrica
