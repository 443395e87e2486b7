// SPDX-License-Identifier: GPL-3.0-or-later
#include <cstdio>

#include "cli/AttributeInputs.h"
#include "cli/Command.h"
#include "cli/FrameOptions.h"
#include "cli/OutputOption.h"
#include "cli/ParameterOptions.h"
#include "cli/RowOptions.h"
#include "cli/TerminalProgress.h"
#include "cli/ViewOptions.h"
#include "cli/Views.h"
#include "colour/AttributeMemory.h"
#include "colour/AttributeSlots.h"
#include "frame/StatusMessages.h"
#include "table/DecisionTableWriter.h"
#include "vexel/VexelEngine.h"

namespace imbrica::cli {

namespace {

class TableCommand : public Command {
public:
    CLI::App* Register(CLI::App& app) override {
        CLI::App* table = app.add_subcommand(
            "table",
            "write the decision table of the picked rows: \"K+1 N\", then one line per pixel "
            "with the K values and a 0/1 decision, CR LF line ends; as CSV or ARFF for an "
            "OUTPUT ending in .csv or .arff");
        table->add_option("INPUT", m_input, "media file")->required();
        m_output.Register(*table, "table file to write (.tab, .trn, .tst, .txt, .csv, .arff)");
        m_frame.Register(*table);
        AddNewVexelOptions(*table, m_options, false);
        AddChoiceOption(*table, kDecisionSource, m_strDecision)->capture_default_str();
        m_pTable = table;
        return table;
    }

    int Run(CliServices& services) override {
        // A usage error for "-" without --format.
        TableFormat format = TableFormat::Text;
        TableFormatFromName(m_output.Format(), format);
        const bool newVexel = kDecisionSource.ValueOf(m_strDecision) == DecisionSource::NewVexel;
        for (const char* name : {kBins.option, kSnap.option, kKMeansFlag.option}) {
            if (!newVexel && m_pTable->count(name) > 0) {
                throw UsageError{std::string(name) + ": needs --decision new-vexel"};
            }
        }
        RefuseOutputOverInput(m_output.Path(), m_input);
        CFrameSource source(services);
        if (!m_frame.Prepare(source, services, m_input)) {
            return kExitFailure;
        }
        const PickedRows rows = ToPickedRows(m_options.rows);
        AttributeSlots slots;

        // "Create table": the attribute images the picked rows read, and no others. With no
        // row picked the table holds no value, so none is needed. Progress goes to stderr only
        // for a person watching it.
        std::array<bool, kAttributeSlotCount> wanted{};
        int picked = 0;
        for (size_t k = 0; k < wanted.size(); ++k) {
            wanted[k] = rows.picked[k];
            picked += wanted[k] ? 1 : 0;
        }
        if (picked > 0) {
            if (!CheckAttributeImagesFit(slots, picked, source.Width(), source.Height(),
                                         services)) {
                return kExitFailure;  // the refusal was shown
            }
            std::unique_ptr<IProgress> progress = MakeProgressFor(stderr);
            CreateAttributeImages(source.Pixels(), source.Width(), source.Height(), wanted, slots,
                                  progress.get(), services);
        }

        // The decisions: the rows' ranges as given, or snapped as the new vexel snaps them, so
        // that a decision of 1 is a black pixel of its image.
        const int64_t pixelCount = int64_t(source.Width()) * source.Height();
        AttributeSelection selection = rows.SelectionOver(PlanesOf(slots));
        if (newVexel) {
            CVexelEngine engine;
            const Status snapped = engine.SnapRanges(NewVexelRequestOf(slots, rows, m_options),
                                                     size_t(pixelCount), selection);
            if (!ReportStatus(services, snapped)) {
                return kExitFailure;
            }
        }

        // "Save Table".
        std::unique_ptr<IProgress> progress = MakeProgressFor(stderr);
        const Status status = WriteDecisionTableFile(
            m_output.Path(), selection, pixelCount, *progress, TableWriteOptions{.format = format});
        progress.reset();
        return ReportStatus(services, status, m_output.Path()) ? kExitSuccess : kExitFailure;
    }

private:
    std::string m_input;
    // A name ending in .csv or .arff is that format; every other name is the text table unless
    // --format says otherwise.
    OutputOption m_output{{"tab", "csv", "arff"},
                          [](const std::string& name) {
                              const TableFormat format = TableFormatOfName(name);
                              return format == TableFormat::Text
                                         ? std::string()
                                         : std::string(TableFormatName(format));
                          },
                          "tab"};
    FrameOptions m_frame;
    RenderOptions m_options;  // the rows, and the new vexel's options
    std::string m_strDecision = kDecisionSource.DefaultName();
    CLI::App* m_pTable = nullptr;
};

}  // namespace

std::unique_ptr<Command> MakeTableCommand() {
    return std::make_unique<TableCommand>();
}

}  // namespace imbrica::cli
