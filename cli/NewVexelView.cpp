// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/AttributeInputs.h"
#include "cli/Command.h"
#include "cli/RowOptions.h"
#include "cli/Views.h"
#include "colour/AttributeMemory.h"
#include "output/ImageWriter.h"
#include "vexel/ParameterChoices.h"

namespace imbrica::cli {

// Builds the new vexel view from computed attribute slots, picked rows and the command's options.
// RenderNewVexelView fills the slots first, because the request's selection is made over their
// planes, and WriteView then builds and writes the picture.
NewVexelRequest NewVexelRequestOf(const AttributeSlots& slots, const PickedRows& rows,
                                  const RenderOptions& options) {
    NewVexelRequest request;
    request.selection = rows.SelectionOver(PlanesOf(slots));
    request.bins = options.bins;
    // ValueOf may hold no value for a name; the declared default then stands in, so this step does
    // not fail.
    request.mode = kSnap.ValueOf(options.snap).value_or(kSnap.DefaultValue());
    request.kmeans = options.kmeans;
    request.entropy = options.entropy;
    return request;
}

// --view new-vexel: the "New vexel" group's rows, bin value, snapping mode, "K-means bins" and
// "Entropy" as options.
int RenderNewVexelView(CFrameSource& source, CliServices& services, const RenderOptions& options,
                       const ImageTarget& output) {
    const PickedRows rows = ToPickedRows(options.rows);
    AttributeSlots slots;
    if (!ComputeAttributeSlots(source.Pixels(), source.Width(), source.Height(), rows.picked, slots,
                               services)) {
        return kExitFailure;  // the refusal was shown
    }

    // No frame pixels are passed: the request's selection over the slots is the input, and the
    // source gives only the size.
    return WriteView(services, output, nullptr, source.Width(), source.Height(),
                     NewVexelRequestOf(slots, rows, options));
}

}  // namespace imbrica::cli
