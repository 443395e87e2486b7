// SPDX-License-Identifier: GPL-3.0-or-later
#include "output/OutputOverInput.h"

#include <sys/stat.h>

#include <map>
#include <utility>

namespace imbrica {

// Tells whether an output path leads to a file that is also an input, matching device and inode
// numbers instead of path text, so hard links, symbolic links and different spellings of one path
// are caught.
std::string OutputIsInputMessage(const std::string& inputName) {
    return "The output is the input file: " + inputName + ".";
}

std::string OutputOverInput(const std::vector<std::string>& outputs,
                            const std::vector<std::string>& inputs) {
    // Each name is looked at once, so a batch of many inputs and outputs stays linear.
    std::map<std::pair<dev_t, ino_t>, size_t> inputFiles;
    for (size_t i = 0; i < inputs.size(); ++i) {
        struct stat st {};
        if (stat(inputs[i].c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
            // emplace keeps the first entry, so when two inputs are one file the message names the
            // earlier.
            inputFiles.emplace(std::make_pair(st.st_dev, st.st_ino), i);
        }
    }
    if (inputFiles.empty()) {
        return {};
    }
    for (const std::string& output : outputs) {
        struct stat st {};
        // An output that does not exist yet cannot be an input, and devices such as /dev/null may
        // be both.
        if (stat(output.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
            continue;
        }
        const auto it = inputFiles.find({st.st_dev, st.st_ino});
        if (it != inputFiles.end()) {
            return OutputIsInputMessage(inputs[it->second]);
        }
    }
    return {};
}

}  // namespace imbrica
