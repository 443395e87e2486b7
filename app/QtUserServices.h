// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QSize>
#include <QString>

#include "app/ChooserFolders.h"
#include "frame/UserServices.h"

class QSettings;
class QWidget;

namespace imbrica {

// The size a file chooser opens at: room for its name, size, type and date columns, within the
// screen's free area.
QSize ChooserSize(const QWidget& chooser);

// The desktop's message boxes (OK only, but for the question about a damaged picture), file
// choosers, wait cursor and program end.
class QtUserServices : public IUserServices {
public:
    // Owned message boxes and the choosers belong to the top-level window of this name.
    static constexpr const char* kMainWindowName = "ImbricaMainWindow";
    // Where each chooser's last folder is remembered across runs; none by default.
    void SetSettings(QSettings* settings) { m_folders.SetSettings(settings); }

    void ShowMessageBox(const std::string& text, const std::string& title, MessageIcon icon,
                        bool ownedByMainWindow) override;
    // The damage named, "Load anyway" or "Cancel" (the default).
    bool AskLoadAnyway(const std::string& text) override;
    // An input dialog; Qt's spin box holds an int, so `highest` is cut to INT_MAX.
    std::optional<int64_t> AskNumber(const std::string& title, const std::string& label,
                                     int64_t value, int64_t highest) override;
    // Each chooser opens in the folder it was last left in, in this run or an earlier one;
    // before that, in the folder of the last file chosen with the other one in this run, or
    // in the working folder.
    std::string ChooseFile(FileChooserMode mode) override;
    std::string ChooseFileNamed(FileChooserMode mode, const std::string& suggestedName) override;
    void ChosenFileFailed() override { m_folders.ChosenFileFailed(); }
    void BeginWaitCursor() override;
    void EndWaitCursor() override;
    [[noreturn]] void EndProgram(int exitCode) override;

private:
    static QWidget* MainWindow();

    CChooserFolders m_folders;
};

}  // namespace imbrica
