#pragma once

#include <string>
#include <vector>

#include "frame/FrameRect.h"
#include "frame/FrameSource.h"

namespace imbrica::cli {

// One frame option as given on the command line: "x 2", or a crop to a rectangle.
struct FrameStep {
    bool isDouble = false;
    FrameRect crop;
};

// Parses "L,T,R,B"; false when it is not four integers.
bool ParseCrop(const std::string& text, FrameRect& rect);

// Applies the steps in order; false, with the message shown, at the first step that fails (a
// crop that does not lie inside the frame, an enlargement that cannot be represented).
bool ApplyFrameSteps(CFrameSource& source, const std::vector<FrameStep>& steps,
                     IUserServices& services);

}  // namespace imbrica::cli
