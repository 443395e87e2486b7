// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <vector>

namespace imbrica {

// "The output is the input file: NAME.", the refusal of a write over an input.
std::string OutputIsInputMessage(const std::string& inputName);

// Whether a write would go over one of its own inputs: the refusal naming the input of the
// first output (in order) that is the same file as one of the inputs, or "" when none is.
// "The same file" is the same device and inode with symbolic links followed, so a hard link
// to an input, a link to it, or a name that stands for a descriptor open on it
// (/dev/stdout redirected onto it) all count. Only regular files are compared: an output or
// input that does not exist yet, or is a pipe, terminal or device, is never a clash. Every
// front end asks this before the first byte of an output is written.
std::string OutputOverInput(const std::vector<std::string>& outputs,
                            const std::vector<std::string>& inputs);

}  // namespace imbrica
