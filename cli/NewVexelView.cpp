#include "cli/CliHost.h"
#include "cli/Command.h"
#include "cli/ImageWriter.h"
#include "cli/Views.h"

namespace imbrica::cli {

void SetNewVexelControls(CliHost& host, const AttributeSlots& slots, const PickedRows& rows,
                         const RenderOptions& options) {
    host.SetRows(slots, rows);
    host.SetBins(options.bins);
    host.Check(ViewCheck::NewVexel);
    host.Check(options.snap == "upper"   ? ViewCheck::NewUpper
               : options.snap == "lower" ? ViewCheck::NewLower
                                         : ViewCheck::Decision);
    if (options.kmeans) {
        host.Check(ViewCheck::KMeansBins);
    }
    if (options.entropy) {
        host.Check(ViewCheck::Entropy);
    }
}

// --view new-vexel: the "New vexel" group's rows, bin value, snapping mode, "K-means bins" and
// "Entropy" as options; the engine enters the new vexel as the window's radio button does.
int RenderNewVexelView(CFrameSource& source, CliServices& services, const RenderOptions& options,
                       const ImageTarget& output) {
    const PickedRows rows = ToPickedRows(options.rows);
    AttributeSlots slots;
    ComputeAttributeSlots(source, rows.picked, slots, services);

    CliHost host(services, source.Width(), source.Height());
    SetNewVexelControls(host, slots, rows, options);
    CVexelEngine& engine = host.Engine();
    engine.BeginNewVexel(source.Width(), source.Height());
    if (engine.GetResult() == nullptr) {
        return kExitFailure;  // "Low memory!" was shown
    }
    return WritePicture(services, output,
                        {engine.GetResult(), engine.Width(), engine.Height(), true});
}

}  // namespace imbrica::cli
