#pragma once

#include <QPointer>
#include <QString>

#include "frame/UserServices.h"

class QWidget;

namespace imbrica {

// The desktop's message boxes (OK only), file choosers, wait cursor and program end.
class QtUserServices : public IUserServices {
public:
    // The window that owned message boxes and the choosers belong to; by default the
    // top-level window named kMainWindowName.
    void SetMainWindow(QWidget* window) { m_mainWindow = window; }
    static constexpr const char* kMainWindowName = "ImbricaMainWindow";

    void ShowMessageBox(const std::string& text, const std::string& title, MessageIcon icon,
                        bool ownedByMainWindow) override;
    // The first chooser of a run opens in the working folder; every later one in the folder
    // of the last file chosen with either of them.
    std::string ChooseFile(FileChooserMode mode) override;
    void BeginWaitCursor() override;
    void EndWaitCursor() override;
    [[noreturn]] void EndProgram(int exitCode) override;

private:
    QWidget* MainWindow() const;

    QPointer<QWidget> m_mainWindow;
    bool m_bChooserUsed = false;
    QString m_strLastFolder;
};

}  // namespace imbrica
