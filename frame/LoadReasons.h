// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

#include "frame/MediaDetector.h"

namespace imbrica {

// "The picture in NAME is damaged: REASON.", REASON in the decoder's words.
std::string DamagedPictureText(const std::string& fileName, const std::string& damage);

// A load's message with the reason the detector gave on the next line: the system's message
// for its error, the damage of the data, or its reason in words; the message alone when it
// gave none.
std::string WithReason(const std::string& message, const DetectorReport& report,
                       const std::string& fileName);

}  // namespace imbrica
