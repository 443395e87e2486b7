// SPDX-License-Identifier: GPL-3.0-or-later
#include <cstdio>
#include <string>

#include "cli/AttributeInputs.h"
#include "cli/Command.h"
#include "cli/FrameOptions.h"
#include "cli/ViewOptions.h"
#include "frame/MessageTexts.h"
#include "vexel/MeasureSweep.h"
#include "vexel/SweepText.h"

namespace imbrica::cli {

namespace {

// sweep INPUT [OUTPUT] --source K ...: the measures of stats at every threshold 0 .. 255 of
// attribute slot K on the block grid, as CSV (a header, then a line per threshold) or with
// --json one object of arrays; to standard output, or written whole to OUTPUT.
class SweepCommand : public Command {
public:
    CLI::App* Register(CLI::App& app) override {
        CLI::App* sweep = app.add_subcommand(
            "sweep",
            "print the rough-set measures of one attribute slot at every threshold 0 to 255, as "
            "CSV");
        sweep->add_option("INPUT", m_input, "media file")->required();
        sweep->add_option("OUTPUT", m_output, "file to write, '-' for standard output")
            ->capture_default_str();
        m_frame.Register(*sweep);
        AddSourceOption(*sweep, m_options.source, false);
        AddBlockOptions(*sweep, m_options, false);
        sweep->add_flag("--json", m_bJson, "print one JSON object of arrays with the same keys");
        return sweep;
    }

    int Run(CliServices& services) override {
        CheckShifts(m_options);
        const int slot = RequireAttributeSlot(m_options, "sweep");
        CFrameSource source(services);
        if (!m_frame.Prepare(source, services, m_input)) {
            return kExitFailure;
        }
        AttributeSlots slots;
        const uint8_t* plane = ComputeAttributeSlot(source, slot, slots, services);
        if (!plane) {
            return kExitFailure;  // the refusal was shown
        }
        const RenderOptions& o = m_options;
        const ApproximationMeasureRequest request{
            plane, source.Width(), source.Height(), BlockOf(o), 0, o.allShifts};
        MeasureSweep sweep;
        if (SweepMeasures(request, sweep) != MeasureStatus::Ok) {
            services.ShowMessage(kLowMemoryText);
            return kExitFailure;
        }
        const std::string text = m_bJson ? SweepJson(sweep) : SweepCsv(sweep);
        if (m_output == "-") {
            std::fwrite(text.data(), 1, text.size(), stdout);
            return std::fflush(stdout) == 0 && !std::ferror(stdout) ? kExitSuccess : kExitFailure;
        }
        if (const std::string error = WriteTextFile(m_output, text); !error.empty()) {
            services.ShowMessage(CannotWriteText(m_output, error));
            return kExitFailure;
        }
        return kExitSuccess;
    }

private:
    std::string m_input;
    std::string m_output = "-";
    FrameOptions m_frame;
    RenderOptions m_options;
    bool m_bJson = false;
};

}  // namespace

std::unique_ptr<Command> MakeSweepCommand() {
    return std::make_unique<SweepCommand>();
}

}  // namespace imbrica::cli
