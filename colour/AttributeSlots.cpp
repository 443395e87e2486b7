#include "colour/AttributeSlots.h"

#include <limits>
#include <string>

namespace imbrica {

const std::array<AttributeSlotInfo, kAttributeSlotCount> kAttributeSlotInfo = {{
    {"HSV model - Hue", "Generating hsi model, Hue attribute..", "hsi-hue",
     &CAttributeImage::ComputeHsiHue},
    {"HSV model - Saturation", "Generating hsi model, Saturation attribute..", "hsi-saturation",
     &CAttributeImage::ComputeHsiSaturation},
    {"HSV model - Intensity", "Generating hsi model, Intensity attribute..", "intensity",
     &CAttributeImage::ComputeHsiIntensity},
    {"HSL model - Hue", "Generating hsl model, Hue attribute..", "hsl-hue",
     &CAttributeImage::ComputeHslHue},
    {"HSL model - Saturation", "Generating hsl model, Saturation attribute..", "hsl-saturation",
     &CAttributeImage::ComputeHslSaturation},
    {"HSL model - Lightness", "Generating hsl model, Lightness attribute..", "lightness",
     &CAttributeImage::ComputeHslLightness},
    {"HSV model - Hue", "Generating hsv model, Hue attribute..", "hsv-hue",
     &CAttributeImage::ComputeHsvHue},
    {"HSV model - Saturation", "Generating hsv model, Saturation attribute..", "hsv-saturation",
     &CAttributeImage::ComputeHsvSaturation},
    {"HSV model - Value", "Generating hsv model, Value attribute..", "value",
     &CAttributeImage::ComputeHsvValue},
}};

int AttributeSlotFromName(const std::string& name) {
    if (name.size() == 1 && name[0] >= '1' && name[0] <= '9') {
        return name[0] - '0';
    }
    for (int i = 0; i < kAttributeSlotCount; ++i) {
        if (name == kAttributeSlotInfo[i].cliName) {
            return i + 1;
        }
    }
    return 0;
}

void CreateAttributeImages(const uint8_t* framePixels, int32_t width, int32_t height,
                           AttributeSlots& slots, IProgress* progress, IUserServices& services,
                           const std::function<void(int)>& slotDone) {
    // A frame too large for a 32-bit pixel count cannot be held in an attribute image.
    const int64_t pixels = int64_t(width) * height;
    for (int i = 0; i < kAttributeSlotCount; ++i) {
        const AttributeSlotInfo& info = kAttributeSlotInfo[i];
        CAttributeImage& slot = slots[i];
        if (progress) {
            progress->SetStatusText(info.statusText);
        }
        slot.SetCaption(info.caption);
        slot.FreeData();
        if (pixels > std::numeric_limits<int32_t>::max()) {
            FatalLowMemory(services, 1, "Fatal error");
        }
        slot.AllocateData(int32_t(pixels), services);
        (slot.*info.compute)(framePixels, progress);
        if (slotDone) {
            slotDone(i + 1);
        }
    }
}

}  // namespace imbrica
