// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace imbrica {

enum class MessageIcon { None, Error, Warning, Information };

// Open a picture, save a decision table, save the shown picture as an image file, save the
// measures of every threshold as CSV.
enum class FileChooserMode { Open, Save, SaveView, SaveCurve };

// Everything that talks to the user outside the main window's own controls: message boxes,
// file choosers, the wait cursor and ending the program. The window passes its Qt
// implementation; the command-line tool prints to stderr; tests pass a recording fake.
class IUserServices {
public:
    virtual ~IUserServices() = default;

    // A message box with an OK button only; returns when the user has closed it. An empty
    // title means the program's own name. Owned boxes are modal to the main window.
    void ShowMessage(const std::string& text, const std::string& title = {},
                     MessageIcon icon = MessageIcon::None, bool ownedByMainWindow = true) {
        ShowMessageBox(text, title, icon, ownedByMainWindow);
    }
    virtual void ShowMessageBox(const std::string& text, const std::string& title, MessageIcon icon,
                                bool ownedByMainWindow) = 0;

    // A warning: the work went on and its result stands ("Empty cluster in KMeans(..)!"). A
    // message box like any other where the front end does not keep warnings apart.
    virtual void ShowWarning(const std::string& text) { ShowMessage(text); }

    // A message box about a damaged picture that offers to go on with what could be decoded:
    // "Load anyway" (true) or "Cancel" (false), modal to the main window. A front end without a
    // window to ask in shows the message and refuses.
    virtual bool AskLoadAnyway(const std::string& text) {
        ShowMessageBox(text, {}, MessageIcon::Error, true);
        return false;
    }

    // Asks for a whole number from 0 to `highest` (`value` offered first) under `title` and
    // `label`, modal to the main window; nothing when the user cancels. A front end without a
    // window to ask in cancels.
    virtual std::optional<int64_t> AskNumber(const std::string& title, const std::string& label,
                                             int64_t value, int64_t highest) {
        (void)title, (void)label, (void)value, (void)highest;
        return std::nullopt;
    }

    // The open or save chooser; returns the chosen path, or an empty string when cancelled.
    virtual std::string ChooseFile(FileChooserMode mode) = 0;
    // The same with `suggestedName` (a file name without a folder) filled in for a save; the
    // plain chooser where a front end has no name to fill in.
    // The file last chosen could not be written where it was chosen: the next chooser opens in
    // the last folder that worked instead.
    virtual void ChosenFileFailed() {}
    virtual std::string ChooseFileNamed(FileChooserMode mode, const std::string& suggestedName) {
        (void)suggestedName;
        return ChooseFile(mode);
    }

    virtual void BeginWaitCursor() = 0;
    virtual void EndWaitCursor() = 0;

    // Ends the program at once with the exit code. Never returns.
    [[noreturn]] virtual void EndProgram(int exitCode) = 0;
};

// The services of a front end without a window: no chooser to offer (every choice is
// cancelled) and no cursor to change.
class WindowlessServices : public IUserServices {
public:
    std::string ChooseFile(FileChooserMode) override { return {}; }
    void BeginWaitCursor() override {}
    void EndWaitCursor() override {}
};

// "Low memory!" and the end of the program, the answer to an allocation that the program
// cannot go on without.
[[noreturn]] void FatalLowMemory(IUserServices& services, int exitCode = 1,
                                 const std::string& title = {});

// Shows the wait cursor for the lifetime of the object.
class WaitCursor {
public:
    explicit WaitCursor(IUserServices& services) : m_services(services) {
        m_services.BeginWaitCursor();
    }
    ~WaitCursor() { m_services.EndWaitCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

private:
    IUserServices& m_services;
};

}  // namespace imbrica
