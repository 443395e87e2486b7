// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <vector>

#include "batch/FrameRange.h"

namespace imbrica {

// What a batch is asked to do, as imbrica-cli batch and the module's runner take it from
// their users.
struct BatchRequest {
    std::string command;  // table, render, stats or sweep
    std::string outDir;
    std::string extension;                    // of each output; "" for the command's default
    std::vector<std::string> commandOptions;  // handed to each picture's command as they are
    std::vector<std::string> inputs;          // files and folders
    std::string fromList;                     // a file naming more inputs ("-": standard input)
    bool hasFrames = false;
    FrameRange frames;  // each clip as one picture per frame, when hasFrames
    bool force = false;
    int jobs = 0;  // pictures at once; 0: one per core
};

// The usage error of a command that a batch does not run, else "".
std::string BatchCommandError(const std::string& command);

// The usage error of an extension that is not an output format of the command, naming the
// option that gave it, else "".
std::string BatchExtensionError(const std::string& option, const std::string& extension,
                                const std::string& command);

// The first usage error of the request as a whole, else "" with the command's default
// extension filled in where none was given. An extension given is checked as --ext.
std::string CheckBatchRequest(BatchRequest& request);

// The frame a "--frame N" among the command's options asks for, else 0.
int64_t GivenFrame(const std::vector<std::string>& commandOptions);

}  // namespace imbrica
