// SPDX-License-Identifier: GPL-3.0-or-later
// What makes the window a desktop citizen beyond its menus: files dropped on it, the recent
// files, and the place and size it is remembered at.
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMenu>
#include <QMimeData>
#include <QSettings>
#include <QUrl>

#include "app/ControlIds.h"
#include "app/DesktopSettings.h"
#include "app/ImbricaDlg.h"

namespace imbrica {

QString CImbricaDlg::DroppedFile(const QMimeData* data) const {
    // Dropping is loading: it takes what "Load Image" takes, when "Load Image" can be used.
    const QWidget* load = Control(kLoadImage);
    if (!data || !data->hasUrls() || !load || !load->isEnabled() || !isEnabled()) {
        return {};
    }
    const QList<QUrl> urls = data->urls();
    if (urls.isEmpty() || !urls.front().isLocalFile()) {
        return {};
    }
    const QString path = urls.front().toLocalFile();
    return QFileInfo(path).isFile() ? path : QString();
}

void CImbricaDlg::dragEnterEvent(QDragEnterEvent* event) {
    if (!DroppedFile(event->mimeData()).isEmpty()) {
        event->acceptProposedAction();
    }
}

void CImbricaDlg::dropEvent(QDropEvent* event) {
    const QString path = DroppedFile(event->mimeData());
    if (path.isEmpty()) {
        return;
    }
    event->acceptProposedAction();
    LoadFile(path.toStdString());
}

void CImbricaDlg::RememberLoadedFile(const std::string& fileName) {
    if (m_pSettings) {
        RebuildRecentMenu(AddRecentFile(*m_pSettings, QString::fromStdString(fileName)));
    }
}

void CImbricaDlg::RebuildRecentMenu(const QStringList& files) {
    QMenu* menu = m_actions.openRecent;
    menu->clear();
    int number = 1;
    for (const QString& file : files) {
        // "&1 name", the full path in the tooltip; the tenth is reached by its 0.
        const QString text =
            QStringLiteral("&%1 %2")
                .arg(number % 10)
                .arg(QFileInfo(file).fileName().replace(QLatin1Char('&'), QLatin1String("&&")));
        QAction* entry = menu->addAction(text);
        entry->setToolTip(file);
        entry->setStatusTip(file);
        connect(entry, &QAction::triggered, this, [this, file] {
            if (Control(kLoadImage)->isEnabled()) {
                LoadFile(file.toStdString());
            }
        });
        ++number;
    }
    if (!files.isEmpty()) {
        menu->addSeparator();
        QAction* clear = menu->addAction(tr("&Clear List"));
        connect(clear, &QAction::triggered, this, [this] {
            if (m_pSettings) {
                ClearRecentFiles(*m_pSettings);
            }
            RebuildRecentMenu({});
        });
    }
    menu->setToolTipsVisible(true);
    UpdateControls();
}

void CImbricaDlg::closeEvent(QCloseEvent* event) {
    if (m_pSettings) {
        SaveWindowGeometry(*m_pSettings, *this);
    }
    QDialog::closeEvent(event);
}

}  // namespace imbrica
