#include <limits>

#include "cli/Command.h"
#include "cli/ImageWriter.h"
#include "cli/Views.h"
#include "colour/AttributeImage.h"
#include "colour/AttributeSlots.h"

namespace imbrica::cli {

// --view attribute --source K: the attribute image of slot K (1..9 or its name) as a grey
// picture of the frame's size.
int RenderAttributeView(CFrameSource& source, CliServices& services, const RenderOptions& options,
                        const std::string& output) {
    if (options.source.empty()) {
        throw UsageError{"--view attribute: needs --source, a slot 1..9 or its name"};
    }
    const int slot = AttributeSlotFromName(options.source);
    if (slot == 0) {
        throw UsageError{"--source " + options.source +
                         ": not an attribute slot (1..9, hsi-hue, hsi-saturation, intensity, "
                         "hsl-hue, hsl-saturation, lightness, hsv-hue, hsv-saturation, value)"};
    }
    const int64_t pixels = int64_t(source.Width()) * source.Height();
    if (pixels > std::numeric_limits<int32_t>::max()) {
        FatalLowMemory(services, 1, "Fatal error");
    }
    const AttributeSlotInfo& info = kAttributeSlotInfo[slot - 1];
    CAttributeImage image;
    image.SetCaption(info.caption);
    image.AllocateData(int32_t(pixels), services);
    (image.*info.compute)(source.Pixels(), nullptr);
    return WritePicture(services, output, {image.GetData(), source.Width(), source.Height(), true});
}

}  // namespace imbrica::cli
