// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/AttributeInputs.h"
#include "cli/Command.h"
#include "cli/ViewOptions.h"
#include "cli/Views.h"
#include "colour/AttributeSlots.h"
#include "output/ImageWriter.h"
#include "vexel/ParameterChoices.h"

namespace imbrica::cli {

// --view mosaic of the frame (--source rgb, the default) or of one attribute slot, or the
// approximations upper, lower and border of one attribute slot, alone or (--all-shifts) as
// the shift union. Outside the blocks the picture shows the source itself.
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
    const int slot = rgb ? 0 : SourceSlot(options.source, true);
    const int32_t width = source.Width();
    const int32_t height = source.Height();
    const BlockParams block = BlockOf(options);
    const MosaicRequest mosaicRequest{block,
                                      kAggregate.ValueOf(options.aggregate).value_or(kAverage)};
    if (rgb) {
        return WriteView(services, output, source.Pixels(), width, height,
                         RgbMosaicRequest{mosaicRequest});
    }

    AttributeSlots slots;
    const uint8_t* plane = ComputeAttributeSlot(source, slot, slots, services);
    if (!plane) {
        return kExitFailure;  // the refusal was shown
    }
    if (mosaic) {
        return WriteView(services, output, plane, width, height, mosaicRequest);
    }
    const ApproximationRequest request{
        block, uint8_t(options.threshold),
        kApproximationKind.ValueOf(view).value_or(Approximation::Border), options.allShifts};
    return WriteView(services, output, plane, width, height, request);
}

}  // namespace imbrica::cli
