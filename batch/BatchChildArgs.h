// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace imbrica {

// How a batch runs its command on one picture, and what its outputs are made with.
struct BatchCommandSpec {
    std::string command;                      // table, render, stats or sweep
    std::string extension;                    // of the outputs; "" for stats
    std::vector<std::string> commandOptions;  // the command's own options, as given
};

// Whether the command loads its pictures as stored (--stored-orientation among its options),
// as the clip's walk must then write their frames.
bool LoadsAsStored(const BatchCommandSpec& spec);

// The output formats of a batch's command, its default first: tab, csv and arff for table,
// png, ppm and pgm for render, csv for sweep, none for stats.
std::vector<std::string> BatchOutputFormats(const std::string& command);

// The command's arguments for one picture: the command's options, "--frame N" for a clip's
// frame, the table's format where it is not the default, then "--", the input and the output
// (its name without the extension; none for stats).
std::vector<std::string> BatchCommandArgs(const BatchCommandSpec& spec, const std::string& input,
                                          const std::string& output, int64_t frame, bool clipFrame);

// What the manifest records the outputs were made with: the command, the extension and the
// options, space-separated.
std::string BatchOptionsKey(const BatchCommandSpec& spec);

// The picture the command's options are tried on before any work: a 2 x 2 grey PPM.
std::string BatchProbePicture();

}  // namespace imbrica
