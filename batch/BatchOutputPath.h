// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

namespace imbrica {

// A batch's output folder is its own: nothing it writes lands outside it, whatever links were
// planted in it.

// Removes a symbolic link at path, or a file there that has other hard links, so that what is
// written there next is a file of its own rather than the one the link leads to or shares its
// bytes with (which may lie outside the folder). False when such a name cannot be removed.
bool UnlinkSharedName(const std::string& path);

// Readies outDir/name for a command to write: makes the folders of name below outDir, refusing
// any that is a symbolic link or not a folder, and removes a link at the name itself
// (UnlinkSharedName).
// False, with error set, when the output cannot be written inside outDir.
bool PrepareBatchOutput(const std::string& outDir, const std::string& name, std::string& error);

}  // namespace imbrica
