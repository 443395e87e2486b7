// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

#include "colour/AttributeSlots.h"
#include "frame/UserServices.h"

namespace imbrica {

// True when `planes` attribute images of width x height pixels fit the memory the process can
// have, counting the planes the slots hold now as memory they give back (the conversion frees
// them first). Otherwise shows "The attribute images need about ...; about ... is available."
// and returns false, so that nothing is started and the slots stay as they are.
bool CheckAttributeImagesFit(const AttributeSlots& slots, int planes, int32_t width, int32_t height,
                             IUserServices& services);

}  // namespace imbrica
