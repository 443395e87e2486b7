#include "cli/Command.h"
#include "cli/ImageWriter.h"
#include "cli/NewVexelHost.h"
#include "cli/Views.h"
#include "vexel/VexelEngine.h"

namespace imbrica::cli {

int RenderNewVexelView(CFrameSource& source, CliServices& services, const RenderOptions& options,
                       const std::string& output) {
    NewVexelSettings settings;
    settings.rows = ToPickedRows(options.rows);
    settings.bins = options.bins;
    settings.mode = options.snap == "upper"   ? ViewCheck::NewUpper
                    : options.snap == "lower" ? ViewCheck::NewLower
                                              : ViewCheck::Decision;
    settings.kmeans = options.kmeans;
    settings.entropy = options.entropy;

    AttributeSlots slots;
    ComputeAttributeSlots(source, settings.rows.picked, slots, services);
    NewVexelHost host(services, slots, settings);
    CVexelEngine engine;
    engine.Attach(&host);
    engine.BeginNewVexel(source.Width(), source.Height());
    if (engine.GetResult() == nullptr) {
        return kExitFailure;  // "Low memory!" was shown
    }
    return WritePicture(services, output,
                        {engine.GetResult(), engine.Width(), engine.Height(), true});
}

}  // namespace imbrica::cli
