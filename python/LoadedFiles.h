// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <vector>

namespace imbrica::python {

// The files load() has read in this process, as absolute names, each once: the inputs that a
// file the module writes must never be (an attrs array carries no name of its own).
void NoteLoadedFile(const std::string& path);
std::vector<std::string> LoadedFiles();

// Raises shutil.SameFileError, "The output is the input file: NAME.", when path is the same
// file as one that load() has read.
void RefuseLoadedFile(const std::string& path);

}  // namespace imbrica::python
