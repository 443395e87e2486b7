// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

#include "cli/CliServices.h"
#include "cli/RenderOptions.h"
#include "colour/AttributeSlots.h"
#include "frame/FrameSource.h"
#include "output/ImageWriter.h"
#include "vexel/PickedRows.h"
#include "vexel/VexelRequest.h"
#include "vexel/ViewRequest.h"

namespace imbrica::cli {

// Each view computes its picture from the prepared frame and writes it to output. They return
// an exit code (kExitSuccess, kExitFailure with the message shown) and throw UsageError for
// options that do not fit the view.
int RenderRgbView(CFrameSource& source, CliServices& services, const RenderOptions& options,
                  const ImageTarget& output);
// --view attribute
int RenderAttributeView(CFrameSource& source, CliServices& services, const RenderOptions& options,
                        const ImageTarget& output);
// --view mosaic, upper, lower, border
int RenderVexelView(CFrameSource& source, CliServices& services, const RenderOptions& options,
                    const ImageTarget& output);
// --view new-vexel
int RenderNewVexelView(CFrameSource& source, CliServices& services, const RenderOptions& options,
                       const ImageTarget& output);

// The new vexel as the options set the "New vexel" group: rows over the slots, bin value,
// snapping mode, "K-means bins" and "Entropy".
NewVexelRequest NewVexelRequestOf(const AttributeSlots& slots, const PickedRows& rows,
                                  const RenderOptions& options);

// Computes the view on width x height pixels of the source (see CVexelEngine::BuildView) and
// writes its picture; after a failure's message no picture is written, while a K-means bin left
// empty is a warning and the picture is written all the same.
int WriteView(CliServices& services, const ImageTarget& output, const uint8_t* pixels,
              int32_t width, int32_t height, const ViewRequest& request);

// Writes the picture, showing why not when it fails. Callers come here only when no message
// was shown: after one the picture is not the one asked for.
int WritePicture(CliServices& services, const ImageTarget& output, const Picture& picture);

}  // namespace imbrica::cli
