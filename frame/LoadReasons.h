// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

#include "frame/MediaDetector.h"
#include "frame/UserServices.h"

namespace imbrica {

// "The picture in NAME is damaged: REASON.", REASON in the decoder's words.
std::string DamagedPictureText(const std::string& fileName, const std::string& damage);

// Whether a picture the decoder reported damaged is to be taken: with the warning that names
// the damage when accepted beforehand, else as the user answers the question.
bool TakeDamagedPicture(IUserServices& services, bool accepted, const std::string& fileName,
                        const std::string& damage);

// A load's message with the reason the detector gave on the next line: the system's message
// for its error, the damage of the data, or its reason in words; the message alone when it
// gave none.
std::string WithReason(const std::string& message, const DetectorReport& report,
                       const std::string& fileName);

}  // namespace imbrica
