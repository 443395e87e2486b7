// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <CLI/CLI.hpp>

#include <memory>
#include <string>
#include <vector>

#include "cli/CliServices.h"

namespace imbrica::cli {

inline constexpr int kExitSuccess = 0;
inline constexpr int kExitFailure = 1;  // the system's own message is on stderr
inline constexpr int kExitUsage = 2;    // the message names the option

// A usage error found after parsing; Main prints it like CLI11's own and exits with 2.
struct UsageError {
    std::string message;
};

// One subcommand of imbrica-cli: it registers its options, then runs when it was chosen.
class Command {
public:
    virtual ~Command() = default;
    virtual CLI::App* Register(CLI::App& app) = 0;
    // An exit code; throws UsageError for option values that only make sense together.
    virtual int Run(CliServices& services) = 0;
};

std::unique_ptr<Command> MakeInfoCommand();
std::unique_ptr<Command> MakeRenderCommand();
std::unique_ptr<Command> MakeBinsCommand();
std::unique_ptr<Command> MakeTableCommand();
std::unique_ptr<Command> MakeStatsCommand();
std::unique_ptr<Command> MakeHistogramCommand();
std::unique_ptr<Command> MakeSweepCommand();

// imbrica-cli batch ARGS...: its own parser, since it hands the options of another command on.
int RunBatch(const std::vector<std::string>& args);

}  // namespace imbrica::cli
