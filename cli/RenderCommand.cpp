// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/Command.h"
#include "cli/FrameOptions.h"
#include "cli/OutputOption.h"
#include "cli/ParameterOptions.h"
#include "cli/ViewOptions.h"
#include "cli/Views.h"
#include "frame/StatusMessages.h"
#include "output/ImageWriter.h"
#include "vexel/VexelEngine.h"

namespace imbrica::cli {

namespace {

// Registers the render subcommand, checks its output, prepares the frame and passes it to the
// function for the chosen view. WriteView and WritePicture are the common end of the path: the
// first lets an engine build the image and reports its status, the second writes the pixels. The
// rgb view needs no engine and goes straight to WritePicture. Usage errors leave Run as
// exceptions, while a failure to prepare, build or write becomes an exit code.
class RenderCommand : public Command {
public:
    CLI::App* Register(CLI::App& app) override {
        CLI::App* render = app.add_subcommand("render", "write a view of the frame as a picture");
        render->add_option("INPUT", m_input, "media file")->required();
        m_output.Register(*render, "picture to write: .ppm, .pgm or .png");
        m_frame.Register(*render);

        // CLI11 keeps references to these members and writes them during the parse, so the command
        // object must stay alive and in place until then.
        RenderOptions& o = m_options;
        render
            ->add_option("--view", o.view,
                         "rgb (the frame), attribute, mosaic, upper, lower, border (blocks "
                         "with a row that holds a dark and a light pixel: not upper minus lower), "
                         "new-vexel")
            ->check(ChoiceCheck(
                "view", {"rgb", "attribute", "mosaic", "upper", "lower", "border", "new-vexel"}))
            ->capture_default_str();
        AddSourceOption(*render, o.source, true);
        AddChoiceOption(*render, kAggregate, o.aggregate)->capture_default_str();
        AddBlockOptions(*render, o);
        AddNewVexelOptions(*render, o, true);
        return render;
    }

    int Run(CliServices& services) override {
        CheckShifts(m_options);
        // For "-" the path is /dev/stdout while the name stays as typed. Format throws here, so a
        // missing or conflicting format ends the command before the frame is prepared.
        const ImageTarget output{m_output.Path(), m_output.Name(), FormatNamed(m_output.Format())};
        RefuseOutputOverInput(output.path, m_input);
        CFrameSource source(services);
        if (!m_frame.Prepare(source, services, m_input)) {
            return kExitFailure;
        }
        const std::string& view = m_options.view;
        if (view == "rgb") {
            return RenderRgbView(source, services, m_options, output);
        }
        if (view == "attribute") {
            return RenderAttributeView(source, services, m_options, output);
        }
        if (view == "new-vexel") {
            return RenderNewVexelView(source, services, m_options, output);
        }
        // Mosaic, upper, lower and border end up here. A name added to the check in Register
        // without a branch above would land here too.
        return RenderVexelView(source, services, m_options, output);
    }

private:
    std::string m_input;
    // No default format is passed, so a name that gives an empty format text needs --format.
    OutputOption m_output{{"ppm", "pgm", "png"}, [](const std::string& name) {
                              return std::string(FormatName(FormatForFileName(name)));
                          }};
    FrameOptions m_frame;
    RenderOptions m_options;
};

}  // namespace

std::unique_ptr<Command> MakeRenderCommand() {
    return std::make_unique<RenderCommand>();
}

int WriteView(CliServices& services, const ImageTarget& output, const uint8_t* pixels,
              int32_t width, int32_t height, const ViewRequest& request) {
    CVexelEngine engine;
    const ViewImage image = engine.BuildView(pixels, width, height, request);
    // A status that ReportStatus turns down ends the view before WritePicture, so the output is
    // not touched.
    if (!ReportStatus(services, image.status)) {
        return kExitFailure;
    }
    return WritePicture(services, output, {image.pixels, width, height, image.grey});
}

int WritePicture(CliServices& services, const ImageTarget& output, const Picture& picture) {
    // The error comes back as text, and an empty one means the picture was written.
    const std::string error = WriteImage(output, picture);
    if (!error.empty()) {
        services.ShowMessage(error);
        return kExitFailure;
    }
    return kExitSuccess;
}

int RenderRgbView(CFrameSource& source, CliServices& services, const RenderOptions&,
                  const ImageTarget& output) {
    // The last field is the grey flag that WriteView takes from its image; the frame is written as
    // colour.
    return WritePicture(services, output,
                        {source.Pixels(), source.Width(), source.Height(), false});
}

}  // namespace imbrica::cli
