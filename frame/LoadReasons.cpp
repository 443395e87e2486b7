// SPDX-License-Identifier: GPL-3.0-or-later
#include "frame/LoadReasons.h"

#include <system_error>

namespace imbrica {

std::string DamagedPictureText(const std::string& fileName, const std::string& damage) {
    // A decoder's words may end a line or a sentence of their own.
    size_t end = damage.size();
    // Trimmed so that the sentence ends in exactly one full stop: "bad data.\n" is shown as "bad
    // data.".
    while (end > 0 &&
           (damage[end - 1] == '\n' || damage[end - 1] == ' ' || damage[end - 1] == '.')) {
        --end;
    }
    return "The picture in " + fileName + " is damaged: " + damage.substr(0, end) + ".";
}

bool TakeDamagedPicture(IUserServices& services, bool accepted, const std::string& fileName,
                        const std::string& damage) {
    const std::string text = DamagedPictureText(fileName, damage);
    // Damage accepted beforehand asks nothing and always takes the picture; the warning still
    // tells the user.
    if (accepted) {
        services.ShowWarning(text);
        return true;
    }
    return services.AskLoadAnyway(text);
}

std::string WithReason(const std::string& message, const DetectorReport& report,
                       const std::string& fileName) {
    std::string reason = report.reason;
    // Damage takes precedence over a reason in words, and the system's error is used only when
    // there is neither. The file name goes into the text only for damage.
    if (!report.damage.empty()) {
        reason = DamagedPictureText(fileName, report.damage);
    } else if (reason.empty() && report.systemError != 0) {
        reason = std::error_code(report.systemError, std::generic_category()).message();
    }
    return reason.empty() ? message : message + "\n" + reason;
}

}  // namespace imbrica
