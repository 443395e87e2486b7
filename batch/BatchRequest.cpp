// SPDX-License-Identifier: GPL-3.0-or-later
#include "batch/BatchRequest.h"

#include <algorithm>
#include <charconv>

#include "batch/BatchChildArgs.h"

namespace imbrica {

namespace {

// Where "--frame N" or "--frame=N" stands among the options, and its value.
bool FindFrameOption(const std::vector<std::string>& options, std::string& value) {
    // The first match wins. "--frames" matches neither form, as the first is compared whole and
    // the second needs "=" right after "--frame".
    for (size_t i = 0; i < options.size(); ++i) {
        if (options[i] == "--frame") {
            // A "--frame" at the very end still counts as found, with an empty value.
            value = i + 1 < options.size() ? options[i + 1] : "";
            return true;
        }
        if (options[i].rfind("--frame=", 0) == 0) {
            // 8 is the length of "--frame=", so "--frame=12" gives "12".
            value = options[i].substr(8);
            return true;
        }
    }
    return false;
}

}  // namespace

std::string BatchCommandError(const std::string& command) {
    // The message below spells out the same four names, so a command added here has to be added
    // there too.
    for (const char* known : {"table", "render", "stats", "sweep"}) {
        if (command == known) {
            return {};
        }
    }
    return "--do: " + command + " not in {table,render,stats,sweep}";
}

std::string BatchExtensionError(const std::string& option, const std::string& extension,
                                const std::string& command) {
    const std::vector<std::string> formats = BatchOutputFormats(command);
    if (std::find(formats.begin(), formats.end(), extension) != formats.end()) {
        return {};
    }
    return option + ": " + extension + " is not an output format of " + command;
}

// The command is checked first because the formats looked up further down depend on it. Only the
// extension is ever changed in the request, and only after the other checks have passed.
std::string CheckBatchRequest(BatchRequest& request) {
    if (std::string error = BatchCommandError(request.command); !error.empty()) {
        return error;
    }
    if (request.outDir.empty()) {
        return "batch: --out-dir is required";
    }
    std::string frame;
    // Only the presence of the option matters here; its value is not used.
    if (request.hasFrames && FindFrameOption(request.commandOptions, frame)) {
        return "batch: --frames and --frame exclude each other";
    }
    if (request.inputs.empty() && request.fromList.empty()) {
        return "batch: INPUT is required (files, folders or --from-list)";
    }
    if (request.extension.empty()) {
        const std::vector<std::string> formats = BatchOutputFormats(request.command);
        // The first format listed for the command is its default, so the order of that list
        // matters.
        request.extension = formats.empty() ? "" : formats.front();
        return {};
    }
    return BatchExtensionError("--ext", request.extension, request.command);
}

int64_t GivenFrame(const std::vector<std::string>& commandOptions) {
    std::string text;
    int64_t frame = 0;
    if (FindFrameOption(commandOptions, text)) {
        // from_chars leaves frame at 0 when the text has no leading number or one too big for 64
        // bits, and stops at the first other character: "12x" gives 12.
        std::from_chars(text.data(), text.data() + text.size(), frame);
    }
    return frame;
}

}  // namespace imbrica
