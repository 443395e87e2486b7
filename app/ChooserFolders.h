// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <optional>

#include "frame/UserServices.h"

class QSettings;

namespace imbrica {

// Where each file chooser opens: the folder it was last left in, in this run or an earlier one
// (remembered in the settings, when there are any), else the folder of the last file chosen
// with any chooser in this run, else the working folder. A choice whose file could not be used
// (a table that could not be written there) is taken back, so the next chooser opens in the
// last folder that worked.
class CChooserFolders {
public:
    explicit CChooserFolders(QSettings* settings = nullptr) : m_pSettings(settings) {}
    void SetSettings(QSettings* settings) { m_pSettings = settings; }

    QString StartFolder(FileChooserMode mode) const;
    void Chosen(FileChooserMode mode, const QString& file);
    void ChosenFileFailed();

private:
    struct Before {
        FileChooserMode mode;
        QString lastFolder;
        bool used;
        QString remembered;
    };
    QSettings* m_pSettings;
    QString m_strLastFolder;
    bool m_bUsed = false;
    std::optional<Before> m_before;  // the state before the last choice, until it is confirmed
};

}  // namespace imbrica
