// imbrica-cli: every computation of the window, from the command line, for scripts and
// reproducible results.

#include <CLI/CLI.hpp>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "cli/CliServices.h"
#include "cli/Command.h"
#include "frame/LicenceNotice.h"

using namespace imbrica::cli;

int main(int argc, char** argv) {
    CLI::App app{"Imbrica: block mosaics, approximations and decision tables of colour pictures",
                 "imbrica-cli"};
    app.set_version_flag("--version", std::string("imbrica-cli ") + IMBRICA_VERSION + "\n" +
                                          imbrica::kLicenceNotice);
    app.require_subcommand(1);

    std::vector<std::pair<std::unique_ptr<Command>, CLI::App*>> commands;
    for (auto make : {MakeInfoCommand, MakeRenderCommand, MakeBinsCommand, MakeTableCommand,
                      MakeStatsCommand, MakeHistogramCommand}) {
        if (std::unique_ptr<Command> command = make()) {
            CLI::App* sub = command->Register(app);
            commands.emplace_back(std::move(command), sub);
        }
    }

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        const int printed = app.exit(e);
        return printed == 0 ? kExitSuccess : kExitUsage;
    }

    CliServices services;
    for (auto& [command, sub] : commands) {
        if (sub->parsed()) {
            try {
                return command->Run(services);
            } catch (const UsageError& e) {
                std::fprintf(stderr, "%s\nRun with --help for more information.\n",
                             e.message.c_str());
                return kExitUsage;
            }
        }
    }
    return kExitUsage;
}
