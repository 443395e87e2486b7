// SPDX-License-Identifier: GPL-3.0-or-later
#include <cinttypes>
#include <cstdio>

#include "cli/AttributeInputs.h"
#include "cli/Command.h"
#include "cli/FrameOptions.h"
#include "cli/ViewOptions.h"
#include "vexel/PlaneHistogram.h"

namespace imbrica::cli {

namespace {

// histogram INPUT --source K: how many pixels of attribute slot K hold each value, 256 lines
// "VALUE COUNT" from 0 to 255.
class HistogramCommand : public Command {
public:
    // The options are bound to this object's fields, so it must stay alive until parsing is over.
    // The caller keeps the returned pointer to ask whether this subcommand was chosen.
    CLI::App* Register(CLI::App& app) override {
        CLI::App* histogram = app.add_subcommand(
            "histogram", "print the 256-bin histogram of one attribute slot: \"VALUE COUNT\"");
        histogram->add_option("INPUT", m_input, "media file")->required();
        AddSourceOption(*histogram, m_options.source, false);
        m_frame.Register(*histogram);
        return histogram;
    }

    int Run(CliServices& services) override {
        // Resolved before Prepare, so an exception thrown here leaves the picture unloaded.
        const int slot = RequireAttributeSlot(m_options, "histogram");
        CFrameSource source(services);
        if (!m_frame.Prepare(source, services, m_input)) {
            return kExitFailure;
        }
        AttributeSlots slots;
        // The plane is borrowed and not freed here; source and slots stay in scope until it has
        // been counted.
        const uint8_t* plane = ComputeAttributeSlot(source, slot, slots, services);
        if (!plane) {
            return kExitFailure;  // the refusal was shown
        }
        // The size is read after Prepare, so it includes crops and doublings: a 100 x 80 picture
        // doubled once has 32000 pixels to count.
        const Histogram counts =
            ComputeHistogram(plane, size_t(source.Width()) * size_t(source.Height()));
        for (int v = 0; v < 256; ++v) {
            std::printf("%d %" PRId64 "\n", v, counts[size_t(v)]);
        }
        // Output may still be buffered, so flushing here lets a refused write, such as on a full
        // disk, become a failure exit code.
        return std::fflush(stdout) == 0 ? kExitSuccess : kExitFailure;
    }

private:
    std::string m_input;
    FrameOptions m_frame;
    // Only the source option is registered by this command; the other fields keep their defaults.
    RenderOptions m_options;
};

}  // namespace

std::unique_ptr<Command> MakeHistogramCommand() {
    return std::make_unique<HistogramCommand>();
}

}  // namespace imbrica::cli
