// SPDX-License-Identifier: GPL-3.0-or-later
#include <cinttypes>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "cli/AttributeInputs.h"
#include "cli/Command.h"
#include "cli/FrameOptions.h"
#include "cli/RowOptions.h"
#include "cli/ViewOptions.h"
#include "cli/Views.h"
#include "frame/MessageTexts.h"
#include "frame/StatusMessages.h"
#include "vexel/RoughMeasures.h"
#include "vexel/VexelEngine.h"

namespace imbrica::cli {

namespace {

// stats INPUT --source K ...: the rough-set measures of the approximations of attribute slot K
// on the block grid, one "name value" line each, and with --row the black (inside) and white
// (outside) pixels of the new vexel image before any entropy; --json prints one object with
// the same keys in the same order.
class StatsCommand : public Command {
public:
    CLI::App* Register(CLI::App& app) override {
        CLI::App* stats = app.add_subcommand(
            "stats",
            "print the rough-set measures of the approximations of one attribute slot (pixels "
            "inside the blocks, dark, lower, upper, boundary: upper - lower, which counts blocks "
            "the border view leaves white; accuracy, roughness), and with --row the new vexel's "
            "inside and outside pixels");
        stats->add_option("INPUT", m_input, "media file")->required();
        m_frame.Register(*stats);
        AddSourceOption(*stats, m_options.source, false);
        AddBlockOptions(*stats, m_options);
        AddNewVexelOptions(*stats, m_options, false);
        stats->add_flag("--json", m_bJson, "print one JSON object with the same keys");
        return stats;
    }

    int Run(CliServices& services) override {
        CheckShifts(m_options);
        const int slot = RequireAttributeSlot(m_options, "stats");
        CFrameSource source(services);
        if (!m_frame.Prepare(source, services, m_input)) {
            return kExitFailure;
        }
        // A row named twice throws UsageError here, after the frame has been prepared but before
        // any attribute slot is computed.
        const PickedRows rows = ToPickedRows(m_options.rows);
        AttributeSlots slots;
        // The picked rows go in together with the measured slot, so that the same slots can serve
        // the new vexel request further down.
        const uint8_t* plane = ComputeAttributeSlot(source, slot, slots, services, rows.picked);
        if (!plane) {
            return kExitFailure;  // the refusal was shown
        }

        const RenderOptions& o = m_options;
        // The fields are given by position, so their order must follow the struct. The cast keeps
        // only the low eight bits, so 256 would become 0: the threshold has to lie in 0 to 255 by
        // now.
        const ApproximationMeasureRequest request{plane,      source.Width(),       source.Height(),
                                                  BlockOf(o), uint8_t(o.threshold), o.allShifts};
        ApproximationMeasures measures;
        // Any status other than Ok is reported as low memory, and measures is not read.
        if (MeasureApproximation(request, measures) != MeasureStatus::Ok) {
            services.ShowMessage(kLowMemoryText);
            return kExitFailure;
        }
        // Lines are collected first and printed at the end, so a failure in the new vexel step
        // leaves no partial result on standard output. The names are kept as pointers, so their
        // text must outlive this vector.
        std::vector<std::pair<const char*, std::string>> lines;
        for (const NamedMeasure& m : NamedMeasures(measures)) {
            lines.emplace_back(m.name, MeasureText(m));
        }
        // Empty K-means bins are warnings: the inside and outside counts still stand.
        if (rows.picked != std::array<bool, 9>{}) {
            CVexelEngine engine;
            const NewVexelRequest request = NewVexelRequestOf(slots, rows, m_options);
            // The built image is dropped and only its status kept: the build is run for the counts
            // that the engine holds afterwards.
            const Status status =
                engine.BuildView(nullptr, source.Width(), source.Height(), request).status;
            if (!ReportStatus(services, status)) {
                return kExitFailure;
            }
            // Read after BuildView and from the same engine, since the counts come from that
            // build. They become text before the engine goes out of scope.
            const NewVexelMeasures& nv = engine.GetNewVexelMeasures();
            lines.emplace_back(kNewVexelMeasureNames[0], std::to_string(nv.inside));
            lines.emplace_back(kNewVexelMeasureNames[1], std::to_string(nv.outside));
        }
        Print(lines);
        // printf may leave text in the buffer, so the flush is made here, where a failed write can
        // still change the exit code.
        return std::fflush(stdout) == 0 ? kExitSuccess : kExitFailure;
    }

private:
    void Print(const std::vector<std::pair<const char*, std::string>>& lines) const {
        if (!m_bJson) {
            for (const auto& [name, value] : lines) {
                std::printf("%s %s\n", name, value.c_str());
            }
            return;
        }
        std::printf("{");
        for (size_t i = 0; i < lines.size(); ++i) {
            // The comma goes before each entry but the first, as in {"a": 1, "b": 2}. Values are
            // printed without quotes and names without escaping, so a value must already be valid
            // JSON and a name must hold no quote or backslash.
            std::printf("%s\"%s\": %s", i == 0 ? "" : ", ", lines[i].first,
                        lines[i].second.c_str());
        }
        std::printf("}\n");
    }

    std::string m_input;
    FrameOptions m_frame;
    // The struct is shared with render; options that Register does not add here keep their
    // declared defaults.
    RenderOptions m_options;
    bool m_bJson = false;
};

}  // namespace

std::unique_ptr<Command> MakeStatsCommand() {
    return std::make_unique<StatsCommand>();
}

}  // namespace imbrica::cli
