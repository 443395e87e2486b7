// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/AttributeInputs.h"
#include "cli/Command.h"
#include "cli/ViewOptions.h"
#include "cli/Views.h"
#include "colour/AttributeSlots.h"
#include "output/ImageWriter.h"

namespace imbrica::cli {

// --view attribute --source K: the attribute image of slot K (1..9 or its name) as a grey
// picture of the frame's size.
int RenderAttributeView(CFrameSource& source, CliServices& services, const RenderOptions& options,
                        const ImageTarget& output) {
    const int slot = RequireAttributeSlot(options, "--view attribute");
    AttributeSlots slots;
    const uint8_t* plane = ComputeAttributeSlot(source, slot, slots, services);
    if (!plane) {
        return kExitFailure;  // the refusal was shown
    }
    return WritePicture(services, output, {plane, source.Width(), source.Height(), true});
}

}  // namespace imbrica::cli
