// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/CommandLine.h"

#include <CLI/CLI.hpp>

#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "batch/BatchProbe.h"
#include "cli/Command.h"
#include "frame/LicenceNotice.h"
#include "frame/RulesPage.h"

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
    text.erase(digits,
               (firstNonZero == std::string::npos ? text.size() - 1 : firstNonZero) - digits);
    return text;
}

// Integer options read decimal numbers only.
void ReadIntegersAsDecimal(CLI::App& app) {
    for (CLI::App* command : app.get_subcommands({})) {
        ReadIntegersAsDecimal(*command);
    }
    for (CLI::Option* option : app.get_options()) {
        const std::string type = option->get_type_name();
        if (type.rfind("INT", 0) == 0 || type.rfind("UINT", 0) == 0) {
            option->transform(DecimalOnly);
        }
    }
}

// The first "--NAME=VALUE" word that gives a flag a value, or an empty string. CLI11 takes
// "--flag=true" and "--flag=" as the flag itself and refuses only other values; here no value
// is taken. Words before the subcommand's name are the program's own options, words after it
// the subcommand's, and nothing after "--" is an option.
std::string FlagGivenAValue(CLI::App& app, int argc, const char* const* argv) {
    CLI::App* scope = &app;
    for (int i = 1; i < argc; ++i) {
        const std::string word = argv[i];
        if (word == "--") {
            break;
        }
        if (scope == &app && word.rfind('-', 0) != 0) {
            for (CLI::App* command : app.get_subcommands({})) {
                if (command->check_name(word)) {
                    scope = command;
                }
            }
            if (scope == &app) {
                break;  // no subcommand: CLI11 reports it
            }
            continue;
        }
        const size_t equals = word.find('=');
        if (word.rfind("--", 0) != 0 || equals == std::string::npos) {
            continue;
        }
        const std::string name = word.substr(0, equals);
        const CLI::Option* option = scope->get_option_no_throw(name);
        if (option && !option->get_positional() && option->get_items_expected_max() == 0) {
            return name;
        }
    }
    return {};
}

int UsageFailure(const std::string& message) {
    std::fprintf(stderr, "%s\nRun with --help for more information.\n", message.c_str());
    return kExitUsage;
}

// CLI11's message, with what it leaves unsaid: for a word that starts with "-" but names no
// option, how to give a file name that starts with "-".
int ReportParseError(CLI::App& app, const CLI::ParseError& error) {
    if (error.get_exit_code() == 0) {
        return app.exit(error);  // --help, --version
    }
    std::string message = error.what();
    for (const std::string& word : app.remaining(true)) {
        if (word.size() > 1 && word[0] == '-') {
            std::string command = "imbrica-cli";
            for (const CLI::App* sub : app.get_subcommands()) {
                command += " " + sub->get_name();
            }
            message += "\n" + word + kNotAnOptionHere +
                       "; a file name that starts with - goes after --, as in: " + command +
                       " -- " + word;
            break;
        }
    }
    return UsageFailure(message);
}

}  // namespace

int RunCommandLine(int argc, const char* const* argv, CliServices& services) {
    CLI::App app{"Imbrica: block mosaics, approximations and decision tables of colour pictures",
                 "imbrica-cli"};
    app.set_version_flag("--version", std::string("imbrica-cli ") + IMBRICA_VERSION + "\n" +
                                          imbrica::kLicenceNotice);
    app.require_subcommand(1);
    app.footer(
        "How every number is computed (the block grid never covers the last row and column, a "
        "range's width is a half-width, average and median round down, border is a rule of "
        "each row, all shifts unites the white pixels): " +
        RulesPagePath() + ", or Help > How Imbrica Computes in the window.");
    // Listed for --help; its arguments never reach this parser (main hands them to RunBatch).
    app.add_subcommand(
        "batch", "run table, render, stats or sweep over many pictures (imbrica-cli batch --help)");

    std::vector<std::pair<std::unique_ptr<Command>, CLI::App*>> commands;
    for (auto make : {MakeInfoCommand, MakeRenderCommand, MakeBinsCommand, MakeTableCommand,
                      MakeStatsCommand, MakeHistogramCommand, MakeSweepCommand}) {
        if (std::unique_ptr<Command> command = make()) {
            CLI::App* sub = command->Register(app);
            commands.emplace_back(std::move(command), sub);
        }
    }
    ReadIntegersAsDecimal(app);
    if (const std::string flag = FlagGivenAValue(app, argc, argv); !flag.empty()) {
        return UsageFailure(flag + ": a flag takes no value");
    }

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
                return UsageFailure(e.message);
            }
        }
    }
    return kExitUsage;
}

}  // namespace imbrica::cli
