// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>

namespace imbrica {

// The range of one parameter, both ends included.
struct ParameterLimit {
    int32_t low;
    int32_t high;

    bool Holds(int64_t value) const { return value >= low && value <= high; }
};

// One integer parameter of an operation, declared once for every front end: the
// requests take their defaults from it; the command line its option, --help line, check and
// manual page; the module its keyword checks and docstrings; the window its sliders' and
// edits' ranges and tooltips; and all of them the words for a value out of range
// (OutOfRangeText).
struct Parameter {
    const char* name;      // as messages and the module's docstrings say it: "block height"
    const char* option;    // the command line's option
    ParameterLimit limit;  // for every value of the other parameters (see ShiftLimit)
    int32_t defaultValue;
    const char* unit;  // of the value, "" for a plain number
    const char* help;  // one line, as --help shows it
};

// "1 to 16"
inline std::string RangeText(ParameterLimit limit) {
    return std::to_string(limit.low) + " to " + std::to_string(limit.high);
}

// "block height must be 1 to 16, got 0": the words every front end uses for a value out of
// its range; the command line puts the option before them ("--block-height: block height
// must be 1 to 16, got 0"). given is the value as it was given, for one past 64 bits.
inline std::string OutOfRangeText(const std::string& what, ParameterLimit limit,
                                  const std::string& given) {
    return what + " must be " + RangeText(limit) + ", got " + given;
}
inline std::string OutOfRangeText(const std::string& what, ParameterLimit limit, int64_t value) {
    return OutOfRangeText(what, limit, std::to_string(value));
}
inline std::string OutOfRangeText(const Parameter& parameter, int64_t value) {
    return OutOfRangeText(parameter.name, parameter.limit, value);
}

// "aggregate must be one of average, min, max, median, got 'mode'": the same for a name that
// is none of a parameter's choices.
inline std::string NotAChoiceText(const std::string& what, const std::string& choices,
                                  const std::string& given) {
    return what + " must be one of " + choices + ", got '" + given + "'";
}

}  // namespace imbrica
