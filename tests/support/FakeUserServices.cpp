// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/FakeUserServices.h"

namespace imbrica::test {

// Stands in for the user: calls are logged in public lists, and answers come from values the test
// sets beforehand. Questions about damaged pictures go into the message list too, so it keeps them
// in order with the plain messages. Queued answers are used up front to back, one for each
// question.
void FakeUserServices::ShowMessageBox(const std::string& text, const std::string& title,
                                      MessageIcon icon, bool ownedByMainWindow) {
    messages.push_back({text, title, icon, ownedByMainWindow});
}

bool FakeUserServices::AskLoadAnyway(const std::string& text) {
    loadAnywayQuestions.push_back(text);
    messages.push_back({text, {}, MessageIcon::Warning, true});
    return loadAnyway;
}

std::optional<int64_t> FakeUserServices::AskNumber(const std::string& title,
                                                   const std::string& label, int64_t value,
                                                   int64_t highest) {
    numberQuestions.push_back({title, label, value, highest});
    // A queued nullopt also cancels, but uses up its entry, so a test can cancel one question and
    // answer the next.
    if (numberAnswers.empty()) {
        return std::nullopt;
    }
    // Copied before the pop, which destroys the element. The answer is not checked against
    // highest.
    const std::optional<int64_t> answer = numberAnswers.front();
    numberAnswers.pop_front();
    return answer;
}

std::string FakeUserServices::ChooseFile(FileChooserMode mode) {
    chooserModes.push_back(mode);
    if (chooserAnswers.empty()) {
        return {};
    }
    std::string answer = chooserAnswers.front();
    chooserAnswers.pop_front();
    return answer;
}

void FakeUserServices::EndProgram(int exitCode) {
    throw ProgramEnded{exitCode};
}

std::vector<std::string> FakeUserServices::Texts() const {
    std::vector<std::string> texts;
    for (const ShownMessage& m : messages) {
        texts.push_back(m.text);
    }
    return texts;
}

}  // namespace imbrica::test
