// SPDX-License-Identifier: GPL-3.0-or-later
// Build tool: fills the command line's manual page with the ranges, defaults and choices of the
// parameters' declaration, so that the page states what the options take. fill-parameters
// TEMPLATE OUTPUT: "@NAME:FIELD@" becomes the field of the parameter NAME (its name with
// hyphens for spaces: block-height, shift-y, centre, aggregate): range ("1 to 16"), low, high
// and default for a number; choices ("average|min|max|median") and default for a choice. An
// unknown name or field is an error, so that the page never shows one unfilled.
#include <cstdio>
#include <optional>
#include <regex>
#include <string>

#include "packaging/TemplateFill.h"
#include "vexel/ParameterChoices.h"
#include "vexel/ParameterLimits.h"

namespace {

using namespace imbrica;

std::string KeyOf(const char* name) {
    std::string key = name;
    for (char& c : key) {
        c = c == ' ' ? '-' : c;
    }
    return key;
}

std::optional<std::string> NumberField(const Parameter& p, const std::string& field) {
    if (field == "range") {
        return RangeText(p.limit);
    }
    if (field == "low") {
        return std::to_string(p.limit.low);
    }
    if (field == "high") {
        return std::to_string(p.limit.high);
    }
    if (field == "default") {
        return std::to_string(p.defaultValue);
    }
    return std::nullopt;
}

template <typename T>
std::optional<std::string> ChoiceField(const ChoiceParameter<T>& p, const std::string& field) {
    if (field == "choices") {
        std::string list;
        for (const std::string& name : p.Names()) {
            list += (list.empty() ? "" : "|") + name;
        }
        return list;
    }
    if (field == "default") {
        return std::string(p.DefaultName());
    }
    return std::nullopt;
}

std::optional<std::string> Field(const std::string& name, const std::string& field) {
    for (const Parameter* p : {&kBlockHeight, &kBlockWidth, &kShiftY, &kShiftX, &kThreshold, &kBins,
                               &kAttributeRow, &kRowCentre, &kRowWidth}) {
        if (name == KeyOf(p->name)) {
            return NumberField(*p, field);
        }
    }
    if (name == KeyOf(kAggregate.name)) {
        return ChoiceField(kAggregate, field);
    }
    if (name == KeyOf(kSnap.name)) {
        return ChoiceField(kSnap, field);
    }
    return std::nullopt;
}

}  // namespace

int main(int argc, char** argv) {
    const std::regex placeholder("@([a-z-]+):([a-z]+)@");
    return FillTemplate(argc, argv, [&](std::string& line, int lineNumber, std::ostream& out) {
        std::string filled;
        auto from = line.cbegin();
        for (std::smatch m; std::regex_search(from, line.cend(), m, placeholder);) {
            const std::optional<std::string> value = Field(m[1].str(), m[2].str());
            if (!value) {
                std::fprintf(stderr, "%s:%d: no parameter field %s\n", argv[1], lineNumber,
                             m[0].str().c_str());
                return false;
            }
            filled.append(from, m[0].first).append(*value);
            from = m[0].second;
        }
        out << filled.append(from, line.cend()) << '\n';
        return true;
    });
}
