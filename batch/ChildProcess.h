// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace imbrica {

// A program started with its standard output and error going to files and its standard input
// from /dev/null, and extra "NAME=value" entries in its environment. -1 when it cannot start.
pid_t StartChild(const std::string& program, const std::vector<std::string>& args,
                 const std::string& outFile, const std::string& errFile,
                 const std::vector<std::string>& extraEnvironment);

// This program's own executable.
std::string OwnExecutable();

// The whole of a file a child wrote (its standard output or error); "" when there is none.
std::string ReadWholeFile(const std::string& path);

}  // namespace imbrica
