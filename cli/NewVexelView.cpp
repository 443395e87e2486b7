// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/AttributeInputs.h"
#include "cli/Command.h"
#include "cli/RowOptions.h"
#include "cli/Views.h"
#include "colour/AttributeMemory.h"
#include "frame/StatusMessages.h"
#include "output/ImageWriter.h"
#include "vexel/ParameterChoices.h"
#include "vexel/VexelEngine.h"

namespace imbrica::cli {

NewVexelRequest NewVexelRequestOf(const AttributeSlots& slots, const PickedRows& rows,
                                  const RenderOptions& options) {
    NewVexelRequest request;
    request.selection = rows.SelectionOver(PlanesOf(slots));
    request.bins = options.bins;
    request.mode = kSnap.ValueOf(options.snap).value_or(kSnap.DefaultValue());
    request.kmeans = options.kmeans;
    request.entropy = options.entropy;
    return request;
}

// --view new-vexel: the "New vexel" group's rows, bin value, snapping mode, "K-means bins" and
// "Entropy" as options. After a failure's message no picture is written; a K-means bin left
// empty is a warning, and the picture is written all the same.
int RenderNewVexelView(CFrameSource& source, CliServices& services, const RenderOptions& options,
                       const ImageTarget& output) {
    const PickedRows rows = ToPickedRows(options.rows);
    AttributeSlots slots;
    if (!ComputeAttributeSlots(source.Pixels(), source.Width(), source.Height(), rows.picked, slots,
                               services)) {
        return kExitFailure;  // the refusal was shown
    }

    CVexelEngine engine;
    const NewVexelRequest request = NewVexelRequestOf(slots, rows, options);
    if (!ReportStatus(services, engine.BeginNewVexel(source.Width(), source.Height(), request))) {
        return kExitFailure;
    }
    return WritePicture(services, output,
                        {engine.GetResult(), engine.Width(), engine.Height(), true});
}

}  // namespace imbrica::cli
