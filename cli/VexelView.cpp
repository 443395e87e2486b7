#include "cli/CliHost.h"
#include "cli/Command.h"
#include "cli/ImageWriter.h"
#include "cli/Views.h"
#include "colour/AttributeSlots.h"

namespace imbrica::cli {

namespace {

int32_t AggregateFromName(const std::string& name) {
    return name == "min" ? kMin : name == "max" ? kMax : name == "median" ? kMedian : kAverage;
}

}  // namespace

// --view mosaic of the frame (--source rgb, the default) or of one attribute slot, or the
// approximations upper, lower and border of one attribute slot, alone or (--all-shifts) as
// the shift union. The engine runs as the window runs it: "Vexel" builds the mosaic, then the
// approximation is recomputed on it.
int RenderVexelView(CFrameSource& source, CliServices& services, const RenderOptions& options,
                    const ImageTarget& output) {
    const std::string& view = options.view;
    const bool mosaic = view == "mosaic";
    const bool rgb = options.source == "rgb" || (mosaic && options.source.empty());
    if (!mosaic && (rgb || options.source.empty())) {
        throw UsageError{"--view " + view +
                         ": needs --source, an attribute slot 1..9 or its name (the "
                         "approximations are made of one attribute image)"};
    }
    if (mosaic && options.allShifts) {
        throw UsageError{"--all-shifts: needs --view upper, lower or border"};
    }
    int slot = 0;
    if (!rgb) {
        slot = AttributeSlotFromName(options.source);
        if (slot == 0) {
            throw UsageError{"--source " + options.source +
                             ": not rgb or an attribute slot (1..9, hsi-hue, hsi-saturation, "
                             "intensity, hsl-hue, hsl-saturation, lightness, hsv-hue, "
                             "hsv-saturation, value)"};
        }
    }
    const int32_t width = source.Width();
    const int32_t height = source.Height();
    CliHost host(services, width, height);
    host.SetBlock(options.blockHeight, options.blockWidth, options.shiftY, options.shiftX);
    host.SetThreshold(uint8_t(options.threshold));
    host.Engine().SetAggregate(AggregateFromName(options.aggregate));
    host.Check(ViewCheck::Vexel);

    if (rgb) {
        host.Check(ViewCheck::RgbImage);
        host.Engine().BuildRgbMosaic(source.Pixels(), width, height);
        if (host.Engine().GetResult() == nullptr || services.m_bShownMessage) {
            return kExitFailure;  // "Low memory!" was shown
        }
        return WritePicture(services, output, {host.Engine().GetResult(), width, height, false});
    }

    std::array<bool, 9> needed{};
    needed[size_t(slot - 1)] = true;
    AttributeSlots slots;
    ComputeAttributeSlots(source, needed, slots, services);

    host.Engine().BuildMosaic(slots[size_t(slot - 1)].GetData(), width, height);
    if (host.Engine().GetResult() == nullptr || services.m_bShownMessage) {
        return kExitFailure;
    }
    if (mosaic) {
        return WritePicture(services, output, {host.Engine().GetResult(), width, height, true});
    }
    host.Check(view == "upper"   ? ViewCheck::Upper
               : view == "lower" ? ViewCheck::Lower
                                 : ViewCheck::Border);
    if (options.allShifts) {
        host.Check(ViewCheck::AllShifts);
    }
    host.Engine().RecomputeApproximation();
    if (host.Shown() == nullptr) {
        return kExitFailure;
    }
    return WritePicture(services, output, {host.Shown(), width, height, true});
}

}  // namespace imbrica::cli
