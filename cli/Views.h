#pragma once

#include <string>

#include "cli/CliServices.h"
#include "cli/RenderOptions.h"
#include "colour/AttributeSlots.h"
#include "frame/FrameSource.h"

namespace imbrica::cli {

// Each view computes its picture from the prepared frame and writes it to output. They return
// an exit code (kExitSuccess, kExitFailure with the message shown) and throw UsageError for
// options that do not fit the view.
int RenderRgbView(CFrameSource& source, CliServices& services, const RenderOptions& options,
                  const std::string& output);
// --view attribute
int RenderAttributeView(CFrameSource& source, CliServices& services,
                        const RenderOptions& options, const std::string& output);
// --view mosaic, upper, lower, border
int RenderVexelView(CFrameSource& source, CliServices& services, const RenderOptions& options,
                    const std::string& output);
// --view new-vexel
int RenderNewVexelView(CFrameSource& source, CliServices& services,
                       const RenderOptions& options, const std::string& output);

// The "New vexel" group of the host as the options set it: rows, bin value, snapping mode,
// "K-means bins" and "Entropy".
class CliHost;
struct PickedRows;
void SetNewVexelControls(CliHost& host, const AttributeSlots& slots, const PickedRows& rows,
                         const RenderOptions& options);

// Writes the picture, showing why not when it fails.
struct Picture;
int WritePicture(CliServices& services, const std::string& output, const Picture& picture);

}  // namespace imbrica::cli
