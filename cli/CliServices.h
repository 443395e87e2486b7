#pragma once

#include "frame/UserServices.h"

namespace imbrica::cli {

// The command-line face of the user services: messages go to stderr, there are no choosers
// and no cursor, and the end of the program is a plain exit.
class CliServices : public IUserServices {
public:
    void ShowMessageBox(const std::string& text, const std::string& title, MessageIcon icon,
                        bool ownedByMainWindow) override;
    std::string ChooseFile(FileChooserMode) override { return {}; }
    void BeginWaitCursor() override {}
    void EndWaitCursor() override {}
    [[noreturn]] void EndProgram(int exitCode) override;

    // Whether any message was shown. A load can fail without one (a file whose first stream is
    // not a picture); the command then says why itself.
    bool m_bShownMessage = false;
};

}  // namespace imbrica::cli
