// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/AttributeInputs.h"
#include "cli/Command.h"
#include "cli/ImageWriter.h"
#include "cli/ViewOptions.h"
#include "cli/Views.h"
#include "colour/AttributeSlots.h"

namespace imbrica::cli {

// --view attribute --source K: the attribute image of slot K (1..9 or its name) as a grey
// picture of the frame's size.
int RenderAttributeView(CFrameSource& source, CliServices& services, const RenderOptions& options,
                        const ImageTarget& output) {
    const int slot = RequireAttributeSlot(options, "--view attribute");
    std::array<bool, 9> needed{};
    needed[size_t(slot - 1)] = true;
    AttributeSlots slots;
    if (!ComputeAttributeSlots(source, needed, slots, services)) {
        return kExitFailure;  // the refusal was shown
    }
    return WritePicture(services, output,
                        {slots[size_t(slot - 1)].GetData(), source.Width(), source.Height(), true});
}

}  // namespace imbrica::cli
