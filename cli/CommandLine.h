// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "cli/CliServices.h"

namespace imbrica::cli {

// Parses imbrica-cli's arguments through the command table and runs the chosen subcommand.
// Returns the exit code: 0, 1 when a message said why it failed (any message but progress and
// warnings means failure), 2 for a usage error. Help and usage errors go to stdout and stderr.
//
// Every integer option is read as a decimal number ("010" is 10, "0x10" a usage error), and a
// flag takes no value ("--double=3" and "--double=true" are usage errors).
int RunCommandLine(int argc, const char* const* argv, CliServices& services);

}  // namespace imbrica::cli
