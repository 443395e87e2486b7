#include "cli/Command.h"
#include "cli/Views.h"

namespace imbrica::cli {

int RenderAttributeView(CFrameSource&, CliServices&, const RenderOptions& options, const std::string&) {
    throw UsageError{"--view " + options.view + ": not available in this build"};
}

}  // namespace imbrica::cli
