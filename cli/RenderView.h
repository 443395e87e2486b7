#pragma once

#include <CLI/CLI.hpp>

#include <string>

#include "cli/CliServices.h"
#include "frame/FrameSource.h"

namespace imbrica::cli {

// The view options of "render".
struct RenderOptions {
    std::string view = "rgb";
};

void AddRenderOptions(CLI::App& render, RenderOptions& options);

// Computes the chosen view of the frame and writes it; false when a message said why not.
bool RenderView(CFrameSource& source, CliServices& services, const RenderOptions& options,
                const std::string& output);

}  // namespace imbrica::cli
