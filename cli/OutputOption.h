// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <CLI/CLI.hpp>

#include <functional>
#include <string>
#include <vector>

namespace imbrica::cli {

// The OUTPUT argument of a subcommand and its --format: a file name, whose extension says what
// to write unless --format does, or "-" for standard output, which needs --format.
class OutputOption {
public:
    // formats: the names --format takes; formatOfName: the format a file name's extension
    // stands for, or an empty string when it names none; defaultFormat: the format of such a
    // name without --format (empty: a usage error).
    OutputOption(std::vector<std::string> formats,
                 std::function<std::string(const std::string&)> formatOfName,
                 std::string defaultFormat = {});

    void Register(CLI::App& command, const std::string& description);

    // The format to write; throws UsageError when neither the name nor --format gives one,
    // or when they disagree.
    std::string Format() const;
    // The name as given ("-" for standard output).
    const std::string& Name() const { return m_strName; }
    // The name to open: standard output's descriptor for "-".
    std::string Path() const { return m_strName == "-" ? "/dev/stdout" : m_strName; }

private:
    std::vector<std::string> m_formats;
    std::function<std::string(const std::string&)> m_formatOfName;
    std::string m_strDefaultFormat;
    std::string m_strName;
    std::string m_strFormat;
};

// Throws UsageError with "The output is the input file: NAME." when the output is the same file
// as the input (OutputOverInput), before anything is read or written.
void RefuseOutputOverInput(const std::string& outputPath, const std::string& input);

}  // namespace imbrica::cli
