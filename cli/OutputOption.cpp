// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/OutputOption.h"

#include "cli/Command.h"
#include "output/OutputOverInput.h"

namespace imbrica::cli {

namespace {

// Settles which format a command writes, from its OUTPUT argument and --format. Register binds
// both to members that CLI11 fills while parsing, so Format and Path have an answer only after the
// parse. A command calls RefuseOutputOverInput itself, with the path rather than the typed name.
std::string Joined(const std::vector<std::string>& words, const std::string& separator) {
    std::string text;
    for (const std::string& word : words) {
        // The separator is left out while text is empty: "ppm" and "pgm" with ", " give "ppm,
        // pgm".
        text += (text.empty() ? "" : separator) + word;
    }
    return text;
}

}  // namespace

OutputOption::OutputOption(std::vector<std::string> formats,
                           std::function<std::string(const std::string&)> formatOfName,
                           std::string defaultFormat)
    : m_formats(std::move(formats)),
      m_formatOfName(std::move(formatOfName)),
      m_strDefaultFormat(std::move(defaultFormat)) {}

void OutputOption::Register(CLI::App& command, const std::string& description) {
    command.add_option("OUTPUT", m_strName, description + ", or - for standard output")
        ->required();
    command
        .add_option("--format", m_strFormat,
                    "what to write, whatever OUTPUT's extension: " + Joined(m_formats, ", ") +
                        " (needed when OUTPUT is -)")
        ->check(CLI::IsMember(m_formats));
}

std::string OutputOption::Format() const {
    const std::string choices = Joined(m_formats, "|");
    // Handled before m_formatOfName is asked, since "-" has no extension to read.
    if (m_strName == "-") {
        if (m_strFormat.empty()) {
            throw UsageError{"OUTPUT -: standard output needs --format " + choices};
        }
        return m_strFormat;
    }
    const std::string named = m_formatOfName(m_strName);
    if (m_strFormat.empty()) {
        // The default counts only when the name stands for no format: with "tab" as default, a
        // name that stands for csv still gives csv.
        if (named.empty() && !m_strDefaultFormat.empty()) {
            return m_strDefaultFormat;
        }
        if (named.empty()) {
            throw UsageError{"OUTPUT " + m_strName + ": must end in ." +
                             Joined(m_formats, ", .") + ", or give --format " + choices};
        }
        return named;
    }
    // A name that stands for no format cannot disagree, so --format decides alone.
    if (!named.empty() && named != m_strFormat) {
        throw UsageError{"--format " + m_strFormat + ": OUTPUT " + m_strName + " names " +
                         named};
    }
    return m_strFormat;
}

void RefuseOutputOverInput(const std::string& outputPath, const std::string& input) {
    const std::string refusal = OutputOverInput({outputPath}, {input});
    if (!refusal.empty()) {
        throw UsageError{refusal};
    }
}

}  // namespace imbrica::cli
