// SPDX-License-Identifier: GPL-3.0-or-later
#include "colour/AttributeSlots.h"

#include <limits>
#include <string>

#include "colour/ConversionDriver.h"
#include "frame/MessageTexts.h"

namespace imbrica {

// Describes the nine attribute slots, finds them by name, and fills them from a frame. The table's
// order is the slot numbering that the name lookup, the plane arrays and the conversions all
// share. CreateAttributeImages frees and allocates the slots, then has ComputeAttributePlanes
// write them all during the first slot's turn; the later turns only set captions and repeat the
// progress reports.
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

std::array<const uint8_t*, kAttributeSlotCount> PlanesOf(const AttributeSlots& slots) {
    std::array<const uint8_t*, kAttributeSlotCount> planes{};
    for (size_t k = 0; k < planes.size(); ++k) {
        planes[k] = slots[k].GetData();
    }
    return planes;
}

int AttributeSlotFromName(const std::string& name) {
    // A slot number is decimal: leading zeros do not change it ("03" is slot 3).
    const size_t firstNonZero = name.find_first_not_of('0');
    // Exactly one character may follow the leading zeros: "03" gives 3, while "0", "10" and the
    // empty string go on to the name search and end as 0.
    if (firstNonZero != std::string::npos && firstNonZero + 1 == name.size() &&
        name[firstNonZero] >= '1' && name[firstNonZero] <= '9') {
        return name[firstNonZero] - '0';
    }
    for (int i = 0; i < kAttributeSlotCount; ++i) {
        // The match is exact, including case.
        if (name == kAttributeSlotInfo[i].cliName) {
            return i + 1;
        }
    }
    return 0;
}

std::string AttributeSlotNames() {
    std::string names;
    for (const AttributeSlotInfo& info : kAttributeSlotInfo) {
        names += (names.empty() ? "" : ", ") + std::string(info.cliName);
    }
    return names;
}

std::string NotAnAttributeSlotText(bool orRgb) {
    return std::string("not ") + (orRgb ? "rgb or " : "") + "an attribute slot (1..9, " +
           AttributeSlotNames() + ")";
}

void RefuseFrameTooLargeForAttributes(int64_t pixels, IUserServices& services) {
    // A count of exactly 2^31 - 1 still passes. Callers narrow to int32_t only after this returns.
    if (pixels > std::numeric_limits<int32_t>::max()) {
        FatalLowMemory(services, 1, kFatalErrorTitle);
    }
}

void ComputeAttributePlanes(const uint8_t* framePixels, int32_t width, int32_t height,
                            uint8_t* const planes[kAttributeSlotCount], IUserServices& services,
                            ChannelOrder order, const std::function<void(int64_t)>& blockDone) {
    // Widened before multiplying: 65536 x 65536 is 2^32, which would overflow 32 bits.
    const int64_t pixels = int64_t(width) * height;
    RefuseFrameTooLargeForAttributes(pixels, services);
    int wanted = 0, last = 0;
    for (int s = 0; s < kAttributeSlotCount; ++s) {
        if (planes[s]) {
            ++wanted;
            // Read only when one plane is wanted, and then it is that plane's index.
            last = s;
        }
    }
    // The one-pass kernels compute every attribute of a pixel at once: a single plane (the
    // command line's views) is cheaper on its own kernel, three to four times for the
    // intensity.
    if (wanted == 1 && order == ChannelOrder::Bgr && !blockDone) {
        // This path passes neither a channel order nor a callback, hence the conditions above:
        // another byte order would be misread and a caller's blockDone would never be called.
        RunConversion(last, framePixels, planes[last], int32_t(pixels), nullptr);
        return;
    }
    // An empty std::function throws when called, so a callback that does nothing takes its place.
    RunAllConversions(
        framePixels, planes, int32_t(pixels), blockDone ? blockDone : [](int64_t) {}, order);
}

// All nine planes are computed in one pass over the frame while slot 1 is reported, so the old
// planes are released and the new ones allocated at its turn; each slot then has its status
// text, caption and its own progress reports in order, as if it were computed in its turn.
void CreateAttributeImages(const uint8_t* framePixels, int32_t width, int32_t height,
                           AttributeSlots& slots, IProgress* progress, IUserServices& services,
                           const std::function<void(int)>& slotDone) {
    // The array starts uninitialized, so it must be filled before use.
    std::array<bool, kAttributeSlotCount> all;
    all.fill(true);
    CreateAttributeImages(framePixels, width, height, all, slots, progress, services, slotDone);
}

void CreateAttributeImages(const uint8_t* framePixels, int32_t width, int32_t height,
                           const std::array<bool, kAttributeSlotCount>& wanted,
                           AttributeSlots& slots, IProgress* progress, IUserServices& services,
                           const std::function<void(int)>& slotDone) {
    const int64_t pixels = int64_t(width) * height;
    for (int i = 0; i < kAttributeSlotCount; ++i) {
        const AttributeSlotInfo& info = kAttributeSlotInfo[i];
        if (progress) {
            progress->SetStatusText(info.statusText);
        }
        // Unwanted slots get their caption too, though they hold no data.
        slots[i].SetCaption(info.caption);
        if (i == 0) {
            // All the slots are freed before any is allocated, wanted or not, so that old and new
            // planes are not held together and unwanted slots end up empty.
            for (CAttributeImage& slot : slots) {
                slot.FreeData();
            }
            RefuseFrameTooLargeForAttributes(pixels, services);
            // Entries left null mark the slots whose attribute is not stored.
            uint8_t* planes[kAttributeSlotCount] = {};
            for (int s = 0; s < kAttributeSlotCount; ++s) {
                if (wanted[size_t(s)]) {
                    // The slot index serves as the place, giving each of the nine planes its own
                    // offset within a page.
                    slots[s].AllocateData(int32_t(pixels), services, s);
                    planes[s] = slots[s].GetData();
                }
            }
            const double amount = ProgressAmount(int32_t(pixels));
            // Left empty without a progress display, which lets ComputeAttributePlanes take its
            // shorter path for a single plane.
            std::function<void(int64_t)> reported;
            if (progress) {
                // The captures by reference hold because the callback is used only during the call
                // below. The block's argument is ignored: each call adds one fixed step.
                reported = [&](int64_t) { progress->AddProgress(amount); };
            }
            ComputeAttributePlanes(framePixels, width, height, planes, services, ChannelOrder::Bgr,
                                   reported);
        } else if (progress) {
            const double amount = ProgressAmount(int32_t(pixels));
            // The planes are already filled, so this only replays one step per progress block to
            // move the bar on for this slot.
            for (int64_t j = ProgressBlockCount(int32_t(pixels)); j > 0; --j) {
                progress->AddProgress(amount);
            }
        }
        if (slotDone) {
            // By the call for slot 1 every wanted plane is already computed, but the captions of
            // later slots are not yet set.
            slotDone(i + 1);
        }
    }
}

}  // namespace imbrica
