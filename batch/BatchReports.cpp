// SPDX-License-Identifier: GPL-3.0-or-later
#include "batch/BatchReports.h"

#include <algorithm>
#include <sstream>

#include "batch/BatchOutputPath.h"
#include "batch/BatchProgressLines.h"
#include "output/ReplacingFile.h"

namespace imbrica {

// Turns what a command wrote on standard error into one-line messages and warning lists, and
// formats and writes a batch's two reports. OneLine feeds FailureMessage, whose text can go into a
// BatchFailure; FailuresText and StatsText then build a whole report in memory, escaping fields
// through TsvField and CsvField. WriteReplacing puts such a text on disk in one go. The formatting
// functions share no state and touch no file.
std::string OneLine(const std::string& errors) {
    const std::string prefix = "imbrica-cli: ";
    std::string line;
    std::istringstream in(errors);
    for (std::string part; std::getline(in, part);) {
        if (part.rfind(prefix, 0) == 0) {
            part.erase(0, prefix.size());
        }
        if (part.empty() || part == "Run with --help for more information.") {
            continue;
        }
        line += (line.empty() ? "" : " ") + part;
    }
    std::replace(line.begin(), line.end(), '\t', ' ');
    return line;
}

// The exit status is used only when no signal ended the command and it said nothing. Signal 9
// after "out of memory" gives "out of memory (ended by signal 9)"; status 2 with no output gives
// "failed with exit status 2".
std::string FailureMessage(const std::string& errors, int signal, int exitStatus) {
    std::string message = OneLine(errors);
    if (signal > 0) {
        message += (message.empty() ? "" : " ") + std::string("(ended by signal ") +
                   std::to_string(signal) + ")";
    } else if (message.empty()) {
        message = "failed with exit status " + std::to_string(exitStatus);
    }
    return message;
}

std::vector<std::string> WarningsOf(const std::string& errors) {
    const std::string prefix = kWarningPrefix;
    std::vector<std::string> warnings;
    std::istringstream in(errors);
    for (std::string line; std::getline(in, line);) {
        // The prefix has to start the line, so any further lines of a warning that spans several
        // are not collected.
        if (line.rfind(prefix, 0) == 0) {
            warnings.push_back(line.substr(prefix.size()));
        }
    }
    return warnings;
}

std::string CsvField(const std::string& text) {
    if (text.find_first_of(",\"\r\n") == std::string::npos) {
        return text;
    }
    std::string quoted = "\"";
    for (const char c : text) {
        // A quote inside a quoted field is doubled: a"b becomes "a""b".
        quoted += c == '"' ? "\"\"" : std::string(1, c);
    }
    return quoted + "\"";
}

std::string TsvField(const std::string& text) {
    std::string field;
    field.reserve(text.size());
    for (const char c : text) {
        switch (c) {
            // The backslash is escaped too, or a backslash followed by t in a name would read back
            // as a tab.
            case '\\':
                field += "\\\\";
                break;
            case '\t':
                field += "\\t";
                break;
            case '\n':
                field += "\\n";
                break;
            case '\r':
                field += "\\r";
                break;
            default:
                field += c;
        }
    }
    return field;
}

std::string FailuresText(const std::vector<BatchFailure>& failures) {
    std::string text = "input\tframe\tmessage\n";
    for (const BatchFailure& failure : failures) {
        text += TsvField(failure.given) + "\t" + std::to_string(failure.frame) + "\t" +
                TsvField(failure.message) + "\n";
    }
    return text;
}

std::string StatsText(const std::vector<BatchStats>& pictures) {
    // The names are those of the first picture that has measures.
    std::string text = "input,frame";
    // A picture without measures may come first, so the header looks past it; if none has any, it
    // stays "input,frame".
    const auto named = std::find_if(pictures.begin(), pictures.end(),
                                    [](const BatchStats& p) { return !p.stats.empty(); });
    if (named != pictures.end()) {
        for (const auto& item : named->stats) {
            text += "," + item.first;
        }
    }
    text += "\n";
    for (const BatchStats& picture : pictures) {
        text += CsvField(picture.given) + "," + std::to_string(picture.frame);
        // Values are written by position, not matched to the header's names, so pictures need the
        // same measures in the same order. A picture without measures gets a line of two fields.
        for (const auto& item : picture.stats) {
            text += "," + item.second;
        }
        text += "\n";
    }
    return text;
}

bool WriteReplacing(const std::string& path, const std::string& text) {
    if (!UnlinkSharedName(path)) {
        return false;
    }
    CReplacingFile file;
    // The chain stops at the first failure, so Commit is reached only once the whole text was
    // written.
    return file.Open(path) && file.Write(text.data(), text.size()) && file.Commit();
}

}  // namespace imbrica
