#include <cstdio>

#include "cli/Command.h"
#include "cli/FrameOptions.h"

namespace imbrica::cli {

namespace {

class InfoCommand : public Command {
public:
    CLI::App* Register(CLI::App& app) override {
        CLI::App* info = app.add_subcommand("info", "print \"WIDTH HEIGHT\" of the frame");
        info->add_option("INPUT", m_input, "media file")->required();
        m_frame.Register(*info);
        return info;
    }

    int Run(CliServices& services) override {
        CFrameSource source(services);
        if (!m_frame.Prepare(source, services, m_input)) {
            return kExitFailure;
        }
        std::printf("%d %d\n", source.Width(), source.Height());
        return kExitSuccess;
    }

private:
    std::string m_input;
    FrameOptions m_frame;
};

}  // namespace

std::unique_ptr<Command> MakeInfoCommand() { return std::make_unique<InfoCommand>(); }

}  // namespace imbrica::cli
