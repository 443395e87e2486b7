// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

namespace imbrica::cli {

// A batch's output folder is its own: nothing it writes lands outside it, whatever links were
// planted in it.

// Removes a symbolic link at path, so that what is written there next replaces the link rather
// than the file it leads to. False when a link is there and cannot be removed.
bool UnlinkSymbolicLink(const std::string& path);

// Readies outDir/name for a command to write: makes the folders of name below outDir, refusing
// any that is a symbolic link or not a folder, and removes a symbolic link at the name itself.
// False, with error set, when the output cannot be written inside outDir.
bool PrepareBatchOutput(const std::string& outDir, const std::string& name, std::string& error);

}  // namespace imbrica::cli
