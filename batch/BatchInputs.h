// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace imbrica {

// One input file of a batch: as the user named it (or as the folder walk found it), and as an
// absolute path without "." or ".." parts.
struct BatchInput {
    std::string given;
    std::string path;
};

// The files of a batch, each once, sorted by path: the named files, every file below a named
// folder (recursively) whose name ends in one of SupportedMediaExtensions (the stills and clips
// the loader decodes, as the open chooser's "All supported files" lists them), and the lines of
// listFile ("-" for standard input; empty for none). A name that does not exist stays an input,
// so that its failure is reported like any other. Files below skipFolder (the batch's own
// outputs) are never taken from a folder. False, with error set, when the list cannot be read
// or has a line that no file name can be (a NUL byte, more bytes than a path can have): the
// reading stops there, so a list without line ends is never read on without bound.
bool GatherBatchInputs(const std::vector<std::string>& names, const std::string& listFile,
                       const std::string& skipFolder, std::vector<BatchInput>& inputs,
                       std::string& error);

// The frames of a clip that --frames selects from: the count its container states, else the
// count of its pictures, decoded no further than `limit` of them when limit is 0 or more (the
// end of the range: a selection below it needs no more). False for a still picture and for a
// file the loader cannot open, which the batch takes as one picture.
bool ClipFrameCount(const std::string& path, int64_t& count, int64_t limit = -1);

// The deepest folder that holds every input.
std::string CommonFolder(const std::vector<BatchInput>& inputs);

// The input's path below the common folder without its extension: "sub/name" for
// COMMON/sub/name.jpg.
std::string OutputStem(const BatchInput& input, const std::string& commonFolder);

// An output's name below the output folder: "stem.ext", or "stem/frame-000042.ext" for frame 42
// of a clip whose frames are pictures of their own.
std::string BatchOutputName(const std::string& stem, bool clipFrame, int64_t frame,
                            const std::string& extension);

}  // namespace imbrica
