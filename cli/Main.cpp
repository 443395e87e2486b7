// SPDX-License-Identifier: GPL-3.0-or-later
// imbrica-cli: every computation of the window, from the command line, for scripts and
// reproducible results.

#include "cli/BatchChildSetup.h"
#include "cli/CliServices.h"
#include "cli/Command.h"
#include "cli/CommandLine.h"

#include <cstdio>
#include <new>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    // A command a batch started ends with the batch, however the batch ends.
    imbrica::cli::FollowBatchParent();
    try {
        // The batch starts processes and writes folders: it is run only from here, never from
        // the command table that the tests and the fuzzer drive in-process.
        if (argc >= 2 && std::string(argv[1]) == "batch") {
            return imbrica::cli::RunBatch(std::vector<std::string>(argv + 2, argv + argc));
        }
        imbrica::cli::CliServices services;
        return imbrica::cli::RunCommandLine(argc, argv, services);
    } catch (const std::bad_alloc&) {
        // An allocation that no code path expected to fail: the program's answer to any other.
        std::fputs("imbrica-cli: Low memory!\n", stderr);
        return 1;
    }
}
