// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/ParameterOptions.h"

#include <charconv>

namespace imbrica::cli {

// The value is decimal by the time checks run (CommandLine.cpp), an optional sign and digits;
// one past 64 bits is out of every range too.
CLI::Validator RangeCheck(const Parameter& parameter) {
    // Copies are captured because the validator is stored with the option and runs at parse time,
    // after this call has returned.
    const ParameterLimit limit = parameter.limit;
    const std::string name = parameter.name;
    return CLI::Validator(
        [limit, name](std::string& text) -> std::string {
            // std::from_chars accepts a leading minus but no plus, so the plus is stepped over:
            // "+12" is read from the 1.
            const char* first = text.data() + (!text.empty() && text[0] == '+' ? 1 : 0);
            const char* last = text.data() + text.size();
            int64_t value = 0;
            const auto [end, error] = std::from_chars(first, last, value);
            // Overflow sets error, and leftover characters leave end short of last. Neither gives
            // a usable number, so the message quotes the text itself.
            if (error != std::errc() || end != last) {
                return OutOfRangeText(name, limit, text);
            }
            return limit.Holds(value) ? std::string() : OutOfRangeText(name, limit, value);
        },
        "INT in [" + std::to_string(limit.low) + " - " + std::to_string(limit.high) + "]");
}

CLI::Option* AddFlagOption(CLI::App& command, const FlagParameter& flag, bool& value) {
    return command.add_flag(flag.option, value, flag.help);
}

CLI::Validator ChoiceCheck(const std::string& name, const std::vector<std::string>& choices) {
    std::string list;
    // The choices are joined twice: "average, min" for the refusal, and "average,min" without the
    // space for the braces that --help shows.
    std::string set;
    for (const std::string& choice : choices) {
        list += (list.empty() ? "" : ", ") + choice;
        set += (set.empty() ? "" : ",") + choice;
    }
    // An empty string tells CLI11 that the check passed; other text is the refusal it shows.
    return CLI::Validator(
        [name, choices, list](std::string& text) -> std::string {
            for (const std::string& choice : choices) {
                if (text == choice) {
                    return {};
                }
            }
            return NotAChoiceText(name, list, text);
        },
        "{" + set + "}");
}

}  // namespace imbrica::cli
