// SPDX-License-Identifier: GPL-3.0-or-later
#include "frame/StatusMessages.h"

#include <system_error>

#include "frame/MessageTexts.h"

namespace imbrica {

namespace {

// Turns the status of a computation into messages and shows them. StatusText words a single code;
// MessagesOf puts the empty-cluster warnings before that text and picks title, icon and owner;
// ReportStatus shows the list in order. Codes that were already reported, or that the front end
// words itself, add no message here.
std::string NotAPictureText(const std::string& fileName) {
    return "No picture could be read from " + fileName +
           " (its first stream is not a video picture).";
}

std::string ReasonOf(int error) {
    return std::error_code(error, std::generic_category()).message();
}

}  // namespace

std::string StatusText(const Status& status, const std::string& fileName) {
    switch (status.code) {
        case StatusCode::Ok:
            return {};
        case StatusCode::LowMemory:
        case StatusCode::FatalLowMemory:
            return kLowMemoryText;
        case StatusCode::NoSnapMode:
            return kNoSnapModeText;
        case StatusCode::CannotOpenFile:
            // With no errno value known, the reason line is left out.
            return status.systemError != 0
                       ? std::string(kCannotOpenFileText) + "\n" + ReasonOf(status.systemError)
                       : kCannotOpenFileText;
        case StatusCode::CannotWriteFile:
            return std::string(kCannotWriteFileText) + "\n" + ReasonOf(status.systemError);
        case StatusCode::NotAPicture:
            return NotAPictureText(fileName);
        case StatusCode::Refused:
        case StatusCode::Damaged:
        case StatusCode::NotInFrame:
            return {};
    }
    // Reached only by a value outside the enumeration, as each named code returns above.
    return {};
}

std::vector<StatusMessage> MessagesOf(const Status& status, const std::string& fileName) {
    // One warning per empty bin, whatever the code: 3 bins with LowMemory make four messages, the
    // error last. A negative count is taken as 0, since as a size_t it would be enormous.
    std::vector<StatusMessage> messages(
        size_t(status.emptyClusters > 0 ? status.emptyClusters : 0),
        StatusMessage{kEmptyClusterText, {}, MessageIcon::None, true, true});
    switch (status.code) {
        case StatusCode::Ok:
            break;
        case StatusCode::LowMemory:
        case StatusCode::FatalLowMemory:
        case StatusCode::NoSnapMode:
            messages.push_back({StatusText(status), {}, MessageIcon::None, true});
            break;
        case StatusCode::CannotOpenFile:
        case StatusCode::CannotWriteFile:
            // About a file rather than the window: titled with its name, not owned.
            messages.push_back({StatusText(status), fileName, MessageIcon::Error, false});
            break;
        case StatusCode::NotAPicture:
            messages.push_back({StatusText(status, fileName), {}, MessageIcon::None, true});
            break;
        case StatusCode::Refused:
        case StatusCode::Damaged:
            break;  // its message was shown when it was refused
        case StatusCode::NotInFrame:
            break;  // the front end words it, naming the crop as it names it
    }
    return messages;
}

bool ReportStatus(IUserServices& services, const Status& status, const std::string& fileName) {
    for (const StatusMessage& m : MessagesOf(status, fileName)) {
        // Warnings pass on their text alone; title, icon and owner matter only for the other
        // messages.
        if (m.warning) {
            services.ShowWarning(m.text);
        } else {
            services.ShowMessage(m.text, m.title, m.icon, m.ownedByMainWindow);
        }
    }
    // Comes after the loop so that the message is shown before the program ends.
    if (status.code == StatusCode::FatalLowMemory) {
        services.EndProgram(1);
    }
    // Empty clusters alone still give true, because only the code decides.
    return status.Ok();
}

}  // namespace imbrica
