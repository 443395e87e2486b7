#include "cli/FrameOptions.h"

#include <charconv>

namespace imbrica::cli {

bool ParseCrop(const std::string& text, FrameRect& rect) {
    int32_t values[4];
    const char* p = text.data();
    const char* end = text.data() + text.size();
    for (int i = 0; i < 4; ++i) {
        auto [next, ec] = std::from_chars(p, end, values[i]);
        if (ec != std::errc() || (i < 3 && (next == end || *next != ',')) ||
            (i == 3 && next != end)) {
            return false;
        }
        p = next + 1;
    }
    rect = {values[0], values[1], values[2], values[3]};
    return true;
}

bool ApplyFrameSteps(CFrameSource& source, const std::vector<FrameStep>& steps,
                     IUserServices& services) {
    for (const FrameStep& step : steps) {
        if (step.isDouble) {
            if (!source.DoubleSize()) {
                return false;
            }
            continue;
        }
        const FrameRect r = step.crop.Normalised();
        if (!r.LiesWithin(source.Width(), source.Height()) || r.Width() == 0 ||
            r.Height() == 0) {
            services.ShowMessage("--crop " + std::to_string(step.crop.left) + "," +
                   std::to_string(step.crop.top) + "," + std::to_string(step.crop.right) + "," +
                   std::to_string(step.crop.bottom) + " does not lie inside the " +
                   std::to_string(source.Width()) + " x " + std::to_string(source.Height()) +
                   " frame");
            return false;
        }
        std::unique_ptr<uint8_t[]> block = CopyFrameRect(source.Pixels(), source.Width(), r);
        if (!block) {
            FatalLowMemory(services);
        }
        source.ReplacePixels(std::move(block), r.Width(), r.Height());
    }
    return true;
}

}  // namespace imbrica::cli
