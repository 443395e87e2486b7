// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/FrameOptions.h"

#include <charconv>

#include "cli/ParameterOptions.h"
#include "frame/FrameAt.h"
#include "frame/LoadParameters.h"
#include "frame/StatusMessages.h"

namespace imbrica::cli {

// Turns the frame options of a subcommand into a loaded picture that has been doubled and cropped
// in command-line order. Register binds the options, and once CLI11 has parsed them, Steps
// rebuilds their order and Prepare loads the input and hands the steps to ApplyFrameSteps. Crop
// texts pass through ParseCrop twice: as a check while parsing, then for their values.
bool ParseCrop(const std::string& text, FrameRect& rect) {
    int32_t values[4];
    const char* p = text.data();
    const char* end = text.data() + text.size();
    for (int i = 0; i < 4; ++i) {
        auto [next, ec] = std::from_chars(p, end, values[i]);
        // A comma must follow each of the first three numbers and nothing may follow the fourth:
        // "0,0,64" stops at the third number, "0,0,64,48," at the last comma. from_chars also
        // refuses leading spaces, a plus sign and values beyond 32 bits.
        if (ec != std::errc() || (i < 3 && (next == end || *next != ',')) ||
            (i == 3 && next != end)) {
            return false;
        }
        p = next + 1;
    }
    // Written only after all four numbers were read, so a refused text leaves rect as it was.
    rect = {values[0], values[1], values[2], values[3]};
    return true;
}

void FrameOptions::Register(CLI::App& command) {
    m_pCommand = &command;
    AddParameterOption(command, kFrameIndex, m_nFrame);
    m_pDouble =
        command.add_flag("--double", m_nDoubles, "enlarge 2x by pixel replication (repeatable)");
    m_pCrop =
        command
            .add_option("--crop", m_crops,
                        "keep columns L..R-1 and rows T..B-1 (frame pixels; corners in any "
                        "order)")
            ->type_name("L,T,R,B")
            ->allow_extra_args(false)
            ->check([](const std::string& text) {
                FrameRect rect;
                return ParseCrop(text, rect) ? std::string() : "expected four integers L,T,R,B";
            });
    command.add_flag("--stored-orientation", m_bStoredOrientation,
                     "load the pixels as the file stores them, ignoring its EXIF orientation "
                     "or display rotation");
    command.add_flag("--accept-damaged", m_bAcceptDamaged,
                     "use what the decoder could make of a damaged picture, with a warning, "
                     "instead of refusing it");
}

std::vector<FrameStep> FrameOptions::Steps() const {
    std::vector<FrameStep> steps;
    size_t nextCrop = 0;
    // parse_order holds an option once per occurrence, so "--crop A --double --crop B" gives crop
    // A, double, crop B, with nextCrop moving from A to B.
    for (const CLI::Option* option : m_pCommand->parse_order()) {
        if (option == m_pDouble) {
            steps.push_back({true, {}});
        } else if (option == m_pCrop) {
            FrameStep step;
            ParseCrop(m_crops.at(nextCrop++), step.crop);
            steps.push_back(step);
        }
    }
    return steps;
}

bool FrameOptions::Prepare(CFrameSource& source, CliServices& services, const std::string& input,
                           bool sizeOnly) const {
    // Both settings go in before the load, which is what they govern.
    source.SetStoredOrientation(m_bStoredOrientation);
    source.SetAcceptDamaged(m_bAcceptDamaged);
    // The size-only path serves picture 0 alone; another index has to go through LoadFrameAt.
    const Status loaded = sizeOnly && m_nFrame == 0
                              ? source.ReadPictureSize(input)
                              : LoadFrameAt(source, services, input, m_nFrame);
    if (!ReportStatus(services, loaded, input)) {
        return false;
    }
    return ApplyFrameSteps(source, Steps(), services);
}

bool ApplyFrameSteps(CFrameSource& source, const std::vector<FrameStep>& steps,
                     IUserServices& services) {
    for (const FrameStep& step : steps) {
        if (step.isDouble) {
            if (!source.DoubleSize()) {
                return false;
            }
            continue;
        }
        // The crop is measured on the frame as the earlier steps left it: after one --double, a
        // 100 x 80 frame takes columns up to 200.
        const Status cropped = source.Crop(step.crop);
        if (cropped.code == StatusCode::NotInFrame) {
            services.ShowMessage("--crop " +
                                 CropRefusalText(step.crop, source.Width(), source.Height()));
        }
        if (!cropped.Ok()) {
            return false;  // a refusal for memory was shown
        }
    }
    return true;
}

}  // namespace imbrica::cli
