// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/QtUserServices.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHeaderView>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTreeView>
#include <algorithm>
#include <climits>
#include <cstdlib>

#include "app/DesktopSettings.h"
#include "app/FileChooserSettings.h"

namespace imbrica {

namespace {

// None leaves the switch by its break and shares the last return with any value outside the
// enumeration, so each path yields an icon.
QMessageBox::Icon ToQtIcon(MessageIcon icon) {
    switch (icon) {
        case MessageIcon::Error:
            return QMessageBox::Critical;
        case MessageIcon::Warning:
            return QMessageBox::Warning;
        case MessageIcon::Information:
            return QMessageBox::Information;
        case MessageIcon::None:
            break;
    }
    return QMessageBox::NoIcon;
}

}  // namespace

// Searches the top-level windows by object name on each call and keeps no pointer, so a window
// that does not exist yet or is already gone gives null; boxes and choosers then open without a
// parent.
QWidget* QtUserServices::MainWindow() {
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->objectName() == QLatin1String(kMainWindowName)) {
            return window;
        }
    }
    return nullptr;
}

void QtUserServices::ShowMessageBox(const std::string& text, const std::string& title,
                                    MessageIcon icon, bool ownedByMainWindow) {
    const QString caption =
        title.empty() ? QStringLiteral("Imbrica") : QString::fromStdString(title);
    QMessageBox box(ToQtIcon(icon), caption, QString::fromStdString(text), QMessageBox::Ok,
                    ownedByMainWindow ? MainWindow() : nullptr);
    box.exec();
}

bool QtUserServices::AskLoadAnyway(const std::string& text) {
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Imbrica"), QString::fromStdString(text),
                    QMessageBox::NoButton, MainWindow());
    QPushButton* loadAnyway = box.addButton(QStringLiteral("Load anyway"), QMessageBox::AcceptRole);
    box.addButton(QMessageBox::Cancel);
    // Keeping the previous picture is the safe answer to Enter and Escape alike.
    box.setDefaultButton(QMessageBox::Cancel);
    box.setEscapeButton(QMessageBox::Cancel);
    box.exec();
    // The answer is yes only when the added button itself was clicked. Escape and closing the box
    // count as a click on Cancel, so they give false.
    return box.clickedButton() == loadAnyway;
}

std::optional<int64_t> QtUserServices::AskNumber(const std::string& title, const std::string& label,
                                                 int64_t value, int64_t highest) {
    // Clamped in 64 bits before narrowing: a highest of 5000000000 becomes 2147483647, and a
    // negative one becomes 0. As top is never below 0, the clamp of the starting value below has
    // valid bounds; a value of 12 with a top of 9 starts at 9.
    const int top = int(std::clamp<int64_t>(highest, 0, INT_MAX));
    bool ok = false;
    const int number = QInputDialog::getInt(
        MainWindow(), QString::fromStdString(title), QString::fromStdString(label),
        int(std::clamp<int64_t>(value, 0, top)), 0, top, 1, &ok);
    // The flag is needed because a cancelled dialog also returns a number, the one it started
    // with.
    if (!ok) {
        return std::nullopt;
    }
    return number;
}

QSize ChooserSize(const QWidget& chooser) {
    const QFontMetrics metrics = chooser.fontMetrics();
    QSize size(metrics.averageCharWidth() * 120, metrics.lineSpacing() * 32);
    if (const QScreen* screen =
            chooser.screen() ? chooser.screen() : QGuiApplication::primaryScreen()) {
        size = size.boundedTo(screen->availableGeometry().size() * 9 / 10);
    }
    return size;
}

std::string QtUserServices::ChooseFile(FileChooserMode mode) {
    return ChooseFileNamed(mode, {});
}

// Sets up one modal chooser for either mode, runs it and reports an accepted file to the
// remembered folders. An empty result means that nothing was chosen, and the folders are then left
// as they were.
std::string QtUserServices::ChooseFileNamed(FileChooserMode mode,
                                            const std::string& suggestedName) {
    const FileChooserSettings settings = ChooserSettings(mode);
    QFileDialog dialog(MainWindow(), settings.title);
    // The toolkit's own chooser, so that the case-free patterns and the checks below hold on
    // every desktop.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    // The details at a size that shows the name, size, type and date columns whole, within
    // the screen's free area.
    dialog.setViewMode(QFileDialog::Detail);
    dialog.resize(ChooserSize(dialog));
    // The column view is a child widget of the toolkit's own chooser, so it is looked up after the
    // native one has been turned off.
    if (auto* details = dialog.findChild<QTreeView*>()) {
        // Each column as wide as its cells, the files being read in the background.
        details->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    }
    dialog.setNameFilters(QtNameFilters(settings));
    dialog.selectNameFilter(QtNameFilters(settings).front());
    dialog.setDefaultSuffix(settings.defaultSuffix);
    if (mode == FileChooserMode::Open) {
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::ExistingFile);
    } else {
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        // The option is a negative one, so the setting is inverted: confirmOverwrite true leaves
        // the question before overwriting on.
        dialog.setOption(QFileDialog::DontConfirmOverwrite, !settings.confirmOverwrite);
    }
    // Set before the suggested name is selected, so that a name without a path is taken in this
    // folder.
    dialog.setDirectory(m_folders.StartFolder(mode));
    if (!suggestedName.empty()) {
        dialog.selectFile(QString::fromStdString(suggestedName));
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return {};
    }
    const QString chosen = dialog.selectedFiles().front();
    m_folders.Chosen(mode, chosen);
    return chosen.toStdString();
}

// Override cursors form a stack: each call needs its own EndWaitCursor, or the wait cursor stays.
void QtUserServices::BeginWaitCursor() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

void QtUserServices::EndWaitCursor() {
    QApplication::restoreOverrideCursor();
}

void QtUserServices::EndProgram(int exitCode) {
    // Static objects are destroyed and exit handlers run, but the stack is not unwound, so the
    // callers' local objects are not destroyed.
    std::exit(exitCode);
}

}  // namespace imbrica
