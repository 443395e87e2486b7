// SPDX-License-Identifier: GPL-3.0-or-later
#include "batch/BatchChildArgs.h"

#include <algorithm>

namespace imbrica {

// Turns a batch's command spec into the argument list for one picture and into a string that tells
// one set of settings from another. The command's name decides which formats exist and whether a
// format option or an output name is passed at all. The spec's own options are handed on
// untouched, in the order given, ahead of the added ones.
bool LoadsAsStored(const BatchCommandSpec& spec) {
    const std::vector<std::string>& options = spec.commandOptions;
    return std::find(options.begin(), options.end(), "--stored-orientation") != options.end();
}

std::vector<std::string> BatchOutputFormats(const std::string& command) {
    if (command == "table") {
        return {"tab", "csv", "arff"};
    }
    if (command == "render") {
        return {"png", "ppm", "pgm"};
    }
    if (command == "sweep") {
        return {"csv"};
    }
    return {};
}

std::vector<std::string> BatchCommandArgs(const BatchCommandSpec& spec, const std::string& input,
                                          const std::string& output, int64_t frame,
                                          bool clipFrame) {
    std::vector<std::string> args{spec.command};
    args.insert(args.end(), spec.commandOptions.begin(), spec.commandOptions.end());
    if (clipFrame) {
        args.push_back("--frame");
        args.push_back(std::to_string(frame));
    }
    // For render and sweep the format shows only in the output name's extension.
    if (spec.command == "table" && spec.extension != "tab") {
        args.push_back("--format");
        args.push_back(spec.extension);
    }
    // The names come last, after "--": a name that starts with "-" is never taken for an
    // option.
    args.push_back("--");
    args.push_back(input);
    if (spec.command != "stats") {
        args.push_back(output + "." + spec.extension);
    }
    return args;
}

std::string BatchOptionsKey(const BatchCommandSpec& spec) {
    std::string key = spec.command + " " + spec.extension;
    // Order counts: the same options given in another order make a different key.
    for (const std::string& option : spec.commandOptions) {
        key += " " + option;
    }
    return key;
}

std::string BatchProbePicture() {
    // 2 x 2 pixels of 3 samples need 12 bytes; equal samples make the grey.
    return "P6\n2 2\n255\n" + std::string(12, char(90));
}

}  // namespace imbrica
