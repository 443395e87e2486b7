// SPDX-License-Identifier: GPL-3.0-or-later
#include <cstdio>

#include "cli/AttributeInputs.h"
#include "cli/Command.h"
#include "cli/FrameOptions.h"
#include "cli/ParameterOptions.h"
#include "frame/StatusMessages.h"
#include "vexel/BinSnap.h"
#include "vexel/VexelEngine.h"

namespace imbrica::cli {

namespace {

// bins INPUT --row K --bins B: the K-means bins of attribute slot K, one line per bin,
// "J LOW HIGH", or "J empty" for a bin that ended without members.
class BinsCommand : public Command {
public:
    CLI::App* Register(CLI::App& app) override {
        CLI::App* bins = app.add_subcommand(
            "bins",
            "print the K-means bins of one attribute slot: \"J LOW HIGH\" or \"J empty\", in "
            "the order K-means leaves them, which is not sorted (the new vexel snaps to the "
            "first bin in this order that holds a bound); a flat plane gives every bin its one "
            "value");
        bins->add_option("INPUT", m_input, "media file")->required();
        AddParameterOption(*bins, kAttributeRow, m_nRow)->required();
        AddParameterOption(*bins, kBins, m_nBins, "number of K-means bins")->required();
        m_frame.Register(*bins);
        return bins;
    }

    int Run(CliServices& services) override {
        CFrameSource source(services);
        if (!m_frame.Prepare(source, services, m_input)) {
            return kExitFailure;
        }
        AttributeSlots slots;
        const uint8_t* plane = ComputeAttributeSlot(source, m_nRow, slots, services);
        if (!plane) {
            return kExitFailure;  // the refusal was shown
        }

        BinSet set{std::make_unique<int32_t[]>(size_t(m_nBins)),
                   std::make_unique<int32_t[]>(size_t(m_nBins))};
        const size_t pixelCount = size_t(source.Width()) * size_t(source.Height());
        // An empty bin is a warning on stderr and printed as such; the other bins stand.
        if (!ReportStatus(services,
                          CVexelEngine::ComputeKMeansBins(m_nBins, plane, pixelCount, set))) {
            return kExitFailure;
        }
        for (int32_t j = 0; j < m_nBins; ++j) {
            if (IsEmptyBin(set.pLow[size_t(j)], set.pHigh[size_t(j)])) {
                std::printf("%d empty\n", j);
            } else {
                std::printf("%d %d %d\n", j, set.pLow[size_t(j)], set.pHigh[size_t(j)]);
            }
        }
        return std::fflush(stdout) == 0 ? kExitSuccess : kExitFailure;
    }

private:
    std::string m_input;
    int32_t m_nRow = 0;
    int32_t m_nBins = 1;
    FrameOptions m_frame;
};

}  // namespace

std::unique_ptr<Command> MakeBinsCommand() {
    return std::make_unique<BinsCommand>();
}

}  // namespace imbrica::cli
