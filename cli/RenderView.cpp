/*
 * Offers --view with rgb as its single choice and writes the frame's pixels at the source's width
 * and height. RenderView reads no option; a non-empty text from WriteImage is shown and makes the
 * result false.
 */
#include "cli/RenderView.h"

#include "cli/ImageWriter.h"

namespace imbrica::cli {

void AddRenderOptions(CLI::App& render, RenderOptions& options) {
    render.add_option("--view", options.view, "rgb: the frame itself")
        ->check(CLI::IsMember({"rgb"}))
        ->capture_default_str();
}

bool RenderView(CFrameSource& source, CliServices& services, const RenderOptions& options,
                const std::string& output) {
    Picture picture{source.Pixels(), source.Width(), source.Height(), false};
    (void)options;
    const std::string error = WriteImage(output, picture);
    if (!error.empty()) {
        services.ShowMessage(error);
        return false;
    }
    return true;
}

}  // namespace imbrica::cli
