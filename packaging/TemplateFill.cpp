// SPDX-License-Identifier: GPL-3.0-or-later
#include "packaging/TemplateFill.h"

#include <cstdio>
#include <fstream>
#include <sstream>

namespace imbrica {

// Runs the template's lines through fill and gathers the results in memory. The output is opened
// only once the whole template has gone through, so a refused line leaves an earlier output
// untouched.
int FillTemplate(
    int argc, char** argv,
    const std::function<bool(std::string& line, int lineNumber, std::ostream& out)>& fill) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s TEMPLATE OUTPUT\n", argv[0]);
        return 2;
    }
    std::ifstream in(argv[1]);
    if (!in) {
        std::fprintf(stderr, "%s: cannot read %s\n", argv[0], argv[1]);
        return 1;
    }
    std::ostringstream out;
    int lineNumber = 0;
    for (std::string line; std::getline(in, line);) {
        if (!fill(line, ++lineNumber, out)) {
            return 1;
        }
    }
    std::ofstream file(argv[2], std::ios::binary | std::ios::trunc);
    file << out.str();
    // Closing flushes the buffer, so the test below also catches a write that fails late.
    file.close();
    if (!file) {
        std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[2]);
        std::remove(argv[2]);
        return 1;
    }
    return 0;
}

}  // namespace imbrica
