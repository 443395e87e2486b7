// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <vector>

namespace imbrica::cli {

// One input file of a batch: as the user named it (or as the folder walk found it), and as an
// absolute path without "." or ".." parts.
struct BatchInput {
    std::string given;
    std::string path;
};

// The files of a batch, each once, sorted by path: the named files, every file below a named
// folder (recursively) that the loader's choosers offer, and the lines of listFile ("-" for
// standard input; empty for none). A name that does not exist stays an input, so that its
// failure is reported like any other. Files below skipFolder (the batch's own outputs) are
// never taken from a folder. False, with error set, when the list cannot be read.
bool GatherBatchInputs(const std::vector<std::string>& names, const std::string& listFile,
                       const std::string& skipFolder, std::vector<BatchInput>& inputs,
                       std::string& error);

// Whether a file name has an extension the folder walk takes (any letter case).
bool IsPictureName(const std::string& name);

// The deepest folder that holds every input.
std::string CommonFolder(const std::vector<BatchInput>& inputs);

// The input's path below the common folder without its extension: "sub/name" for
// COMMON/sub/name.jpg.
std::string OutputStem(const BatchInput& input, const std::string& commonFolder);

}  // namespace imbrica::cli
