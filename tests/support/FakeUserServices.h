// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "frame/UserServices.h"

namespace imbrica::test {

// Thrown by the fake's EndProgram so a test can observe the end of the program.
struct ProgramEnded {
    int exitCode;
};

struct ShownMessage {
    std::string text;
    std::string title;
    MessageIcon icon;
    bool owned;
};

// Records every message, answers the choosers from a queue (empty: cancelled) and turns the
// end of the program into a ProgramEnded exception.
class FakeUserServices : public IUserServices {
public:
    void ShowMessageBox(const std::string& text, const std::string& title, MessageIcon icon,
                        bool ownedByMainWindow) override;
    // Records the question as a message (Warning icon) and answers loadAnyway.
    bool AskLoadAnyway(const std::string& text) override;
    // Records the question and gives the next of numberAnswers (none left: cancelled).
    std::optional<int64_t> AskNumber(const std::string& title, const std::string& label,
                                     int64_t value, int64_t highest) override;
    std::string ChooseFile(FileChooserMode mode) override;
    void ChosenFileFailed() override { ++chosenFilesFailed; }
    std::string ChooseFileNamed(FileChooserMode mode, const std::string& suggestedName) override {
        chooserSuggestions.push_back(suggestedName);
        return ChooseFile(mode);
    }
    void BeginWaitCursor() override {
        ++waitCursorDepth;
        ++waitCursorShown;
    }
    void EndWaitCursor() override { --waitCursorDepth; }
    [[noreturn]] void EndProgram(int exitCode) override;

    std::vector<std::string> Texts() const;

    std::vector<ShownMessage> messages;
    // The questions about damaged pictures asked so far, and the answer given to each.
    std::vector<std::string> loadAnywayQuestions;
    bool loadAnyway = false;
    struct NumberQuestion {
        std::string title;
        std::string label;
        int64_t value;
        int64_t highest;
    };
    std::vector<NumberQuestion> numberQuestions;
    std::deque<std::optional<int64_t>> numberAnswers;
    std::deque<std::string> chooserAnswers;
    std::vector<FileChooserMode> chooserModes;
    std::vector<std::string> chooserSuggestions;  // the names offered by ChooseFileNamed
    int chosenFilesFailed = 0;                    // calls of ChosenFileFailed
    int waitCursorDepth = 0;
    int waitCursorShown = 0;
};

}  // namespace imbrica::test
