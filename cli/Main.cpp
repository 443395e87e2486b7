// imbrica-cli: every computation of the window, from the command line, for scripts and
// reproducible results.

#include "cli/CliServices.h"
#include "cli/CommandLine.h"

int main(int argc, char** argv) {
    imbrica::cli::CliServices services;
    return imbrica::cli::RunCommandLine(argc, argv, services);
}
