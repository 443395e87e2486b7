// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/CommandLine.h"

#include <CLI/CLI.hpp>

#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "cli/Command.h"
#include "frame/LicenceNotice.h"

namespace imbrica::cli {

namespace {

// An optional sign, then decimal digits; leading zeros are dropped, so that CLI11's own
// conversion, which takes "010" for octal and "0x10" for hexadecimal, sees the decimal value.
std::string DecimalOnly(std::string text) {
    size_t digits = (!text.empty() && (text[0] == '-' || text[0] == '+')) ? 1 : 0;
    if (digits == text.size() ||
        text.find_first_not_of("0123456789", digits) != std::string::npos) {
        throw CLI::ValidationError("expected a decimal integer, got " + text);
    }
    const size_t firstNonZero = text.find_first_not_of('0', digits);
    text.erase(digits, (firstNonZero == std::string::npos ? text.size() - 1 : firstNonZero) -
                           digits);
    return text;
}

// Integer options read decimal numbers only, and flags take no value.
void ReadArgumentsStrictly(CLI::App& app) {
    for (CLI::App* command : app.get_subcommands({})) {
        ReadArgumentsStrictly(*command);
    }
    for (CLI::Option* option : app.get_options()) {
        const std::string type = option->get_type_name();
        if (option->get_items_expected_max() == 0) {
            option->disable_flag_override();
        } else if (type.rfind("INT", 0) == 0 || type.rfind("UINT", 0) == 0) {
            option->transform(DecimalOnly);
        }
    }
}

// CLI11's message, with what it leaves unsaid: that a flag takes no value, and, for a word
// that starts with "-" but names no option, how to give a file name that starts with "-".
int ReportParseError(CLI::App& app, const CLI::ParseError& error) {
    if (error.get_exit_code() == 0) {
        return app.exit(error);  // --help, --version
    }
    std::string message = error.what();
    const std::string override = " was given a disallowed flag override";
    if (message.size() > override.size() &&
        message.compare(message.size() - override.size(), override.size(), override) == 0) {
        message = "--" + message.substr(0, message.size() - override.size()) +
                  ": a flag takes no value";
    }
    for (const std::string& word : app.remaining(true)) {
        if (word.size() > 1 && word[0] == '-') {
            std::string command = "imbrica-cli";
            for (const CLI::App* sub : app.get_subcommands()) {
                command += " " + sub->get_name();
            }
            message += "\n" + word + " is not an option here; a file name that starts with - " +
                       "goes after --, as in: " + command + " -- " + word;
            break;
        }
    }
    std::fprintf(stderr, "%s\nRun with --help for more information.\n", message.c_str());
    return kExitUsage;
}

}  // namespace

int RunCommandLine(int argc, const char* const* argv, CliServices& services) {
    CLI::App app{"Imbrica: block mosaics, approximations and decision tables of colour pictures",
                 "imbrica-cli"};
    app.set_version_flag("--version", std::string("imbrica-cli ") + IMBRICA_VERSION + "\n" +
                                          imbrica::kLicenceNotice);
    app.require_subcommand(1);
    // Listed for --help; its arguments never reach this parser (main hands them to RunBatch).
    app.add_subcommand("batch",
                       "run table, render or stats over many pictures (imbrica-cli batch --help)");

    std::vector<std::pair<std::unique_ptr<Command>, CLI::App*>> commands;
    for (auto make : {MakeInfoCommand, MakeRenderCommand, MakeBinsCommand, MakeTableCommand,
                      MakeStatsCommand, MakeHistogramCommand}) {
        if (std::unique_ptr<Command> command = make()) {
            CLI::App* sub = command->Register(app);
            commands.emplace_back(std::move(command), sub);
        }
    }
    ReadArgumentsStrictly(app);

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        return ReportParseError(app, e);
    }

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

}  // namespace imbrica::cli
