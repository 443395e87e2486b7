// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <CLI/CLI.hpp>

#include <string>

#include "frame/Parameter.h"
#include "vexel/ParameterChoices.h"
#include "vexel/ParameterLimits.h"

namespace imbrica::cli {

// The options of the declared parameters: named, described and checked as the declaration
// gives them, a value out of range refused in the words every front end uses
// ("--block-height: block height must be 1 to 16, got 0"). --help shows the check as CLI11's
// own range and set checks show theirs ("INT in [1 - 16]", "{average,min,max,median}").
CLI::Validator RangeCheck(const Parameter& parameter);

template <typename Integer>
CLI::Option* AddParameterOption(CLI::App& command, const Parameter& parameter, Integer& value,
                                const std::string& help) {
    return command.add_option(parameter.option, value, help)->check(RangeCheck(parameter));
}
template <typename Integer>
CLI::Option* AddParameterOption(CLI::App& command, const Parameter& parameter, Integer& value) {
    return AddParameterOption(command, parameter, value, parameter.help);
}
CLI::Option* AddFlagOption(CLI::App& command, const FlagParameter& flag, bool& value);

// The check of a name among choices: "aggregate must be one of average, min, max, median, got
// 'mode'".
CLI::Validator ChoiceCheck(const std::string& name, const std::vector<std::string>& choices);

template <typename T>
CLI::Option* AddChoiceOption(CLI::App& command, const ChoiceParameter<T>& parameter,
                             std::string& value) {
    return command.add_option(parameter.option, value, parameter.help)
        ->check(ChoiceCheck(parameter.name, parameter.Names()));
}

}  // namespace imbrica::cli
