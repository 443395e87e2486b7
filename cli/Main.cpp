// imbrica-cli: every computation of the window, from the command line.

#include <CLI/CLI.hpp>

#include <cstdio>
#include <string>
#include <vector>

#include "cli/CliServices.h"
#include "cli/FrameOptions.h"
#include "cli/ImageWriter.h"
#include "cli/RenderView.h"
#include "frame/FrameSource.h"

namespace {

using namespace imbrica;
using namespace imbrica::cli;

constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

struct FrameArguments {
    std::vector<std::string> crops;
    int doubleCount = 0;
    CLI::Option* doubleOption = nullptr;
    CLI::Option* cropOption = nullptr;
};

void AddFrameOptions(CLI::App& command, FrameArguments& args) {
    args.doubleOption =
        command.add_flag("--double", args.doubleCount,
                                         "enlarge 2x by pixel replication (repeatable)");
    args.cropOption = command
                          .add_option("--crop", args.crops,
                                       "keep columns L..R-1 and rows T..B-1 (frame pixels; "
                                       "corners in any order)")
                          ->type_name("L,T,R,B")
                          ->allow_extra_args(false)
                          ->check([](const std::string& text) {
                              FrameRect rect;
                              return ParseCrop(text, rect) ? std::string()
                                                           : "expected four integers L,T,R,B";
                          });
}

// The frame options in the order given on the command line.
std::vector<FrameStep> FrameSteps(const CLI::App& command, const FrameArguments& args) {
    std::vector<FrameStep> steps;
    size_t nextCrop = 0;
    for (const CLI::Option* option : command.parse_order()) {
        if (option == args.doubleOption) {
            steps.push_back({true, {}});
        } else if (option == args.cropOption) {
            FrameStep step;
            ParseCrop(args.crops.at(nextCrop++), step.crop);
            steps.push_back(step);
        }
    }
    return steps;
}

// Loads INPUT and applies the frame options; false when a message said why not.
bool PrepareFrame(CFrameSource& source, CliServices& services, const std::string& input,
                  const CLI::App& command, const FrameArguments& args) {
    if (!source.Load(input)) {
        if (!services.m_bShownMessage) {
            services.ShowMessage("No picture could be read from " + input +
                                 " (its first stream is not a video picture).");
        }
        return false;
    }
    return ApplyFrameSteps(source, FrameSteps(command, args), services);
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"Imbrica: block mosaics, approximations and decision tables of colour pictures",
                 "imbrica-cli"};
    app.set_version_flag("--version", std::string("imbrica-cli ") + IMBRICA_VERSION);
    app.require_subcommand(1);

    std::string input;
    std::string output;

    CLI::App* info = app.add_subcommand("info", "print \"WIDTH HEIGHT\" of the frame");
    info->add_option("INPUT", input, "media file")->required();
    FrameArguments infoFrame;
    AddFrameOptions(*info, infoFrame);

    CLI::App* render = app.add_subcommand("render", "write a view of the frame as a picture");
    render->add_option("INPUT", input, "media file")->required();
    render->add_option("OUTPUT", output, "picture to write: .ppm, .pgm or .png")->required();
    FrameArguments renderFrame;
    AddFrameOptions(*render, renderFrame);
    RenderOptions renderOptions;
    AddRenderOptions(*render, renderOptions);

    try {
        app.parse(argc, argv);
        if (render->parsed() && FormatForFileName(output) == ImageFormat::Unknown) {
            throw CLI::ValidationError("OUTPUT", "must end in .ppm, .pgm or .png: " + output);
        }
    } catch (const CLI::ParseError& e) {
        if (e.get_exit_code() == 0) {
            return app.exit(e);
        }
        app.exit(e);
        return kExitUsage;
    }

    CliServices services;
    CFrameSource source(services);
    if (info->parsed()) {
        if (!PrepareFrame(source, services, input, *info, infoFrame)) {
            return kExitFailure;
        }
        std::printf("%d %d\n", source.Width(), source.Height());
        return 0;
    }
    if (!PrepareFrame(source, services, input, *render, renderFrame)) {
        return kExitFailure;
    }
    return RenderView(source, services, renderOptions, output) ? 0 : kExitFailure;
}
