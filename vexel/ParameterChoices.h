// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "vexel/ApproximationKernels.h"
#include "vexel/ParameterLimits.h"
#include "vexel/VexelRequest.h"

namespace imbrica {

// One value of a parameter that is chosen by name.
template <typename T>
struct NamedValue {
    const char* name;
    T value;
};

// A parameter chosen by name, declared once as Parameter declares a number: the command line's
// option and its check, the module's keyword check and its docstring read the names here. The
// first choice is the default.
template <typename T>
struct ChoiceParameter {
    const char* name;    // as messages say it: "aggregate"
    const char* option;  // the command line's option, "" for none
    std::span<const NamedValue<T>> choices;
    const char* help;  // one line, as --help shows it

    const char* DefaultName() const { return choices.front().name; }
    T DefaultValue() const { return choices.front().value; }
    std::optional<T> ValueOf(std::string_view name) const {
        for (const NamedValue<T>& choice : choices) {
            if (name == choice.name) {
                return choice.value;
            }
        }
        return std::nullopt;
    }
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const NamedValue<T>& choice : choices) {
            names.emplace_back(choice.name);
        }
        return names;
    }
    // "average, min, max, median"
    std::string NameList() const {
        std::string list;
        for (const NamedValue<T>& choice : choices) {
            list += (list.empty() ? "" : ", ") + std::string(choice.name);
        }
        return list;
    }
    std::string NotAChoiceText(const std::string& given) const {
        return imbrica::NotAChoiceText(name, NameList(), given);
    }
};

inline constexpr NamedValue<int32_t> kAggregateNames[] = {
    {"average", kAverage}, {"min", kMin}, {"max", kMax}, {"median", kMedian}};
inline constexpr NamedValue<Approximation> kApproximationNames[] = {
    {"upper", Approximation::Upper},
    {"lower", Approximation::Lower},
    {"border", Approximation::Border}};
inline constexpr NamedValue<NewVexelMode> kSnapNames[] = {{"decision", NewVexelMode::Decision},
                                                          {"upper", NewVexelMode::Upper},
                                                          {"lower", NewVexelMode::Lower}};

inline constexpr ChoiceParameter<int32_t> kAggregate{
    "aggregate", "--aggregate", kAggregateNames,
    "block aggregate of the mosaic; average and median round down (the average of 1, 2, 2, 2 is "
    "1)"};
// The command line names the kind by its view (--view upper, lower or border).
inline constexpr ChoiceParameter<Approximation> kApproximationKind{"kind", "", kApproximationNames,
                                                                   "threshold approximation"};
inline constexpr ChoiceParameter<NewVexelMode> kSnap{"snap", "--snap", kSnapNames,
                                                     "snap the new vexel's ranges to bins"};

// What decides a decision table's 0 or 1: the picked rows' ranges as centre and width give
// them, never snapped, or the new vexel image of the bins, snap and K-means.
enum class DecisionSource { Ranges, NewVexel };
inline constexpr NamedValue<DecisionSource> kDecisionNames[] = {
    {"ranges", DecisionSource::Ranges}, {"new-vexel", DecisionSource::NewVexel}};
inline constexpr ChoiceParameter<DecisionSource> kDecisionSource{
    "decision", "--decision", kDecisionNames,
    "ranges: 1 where every picked value lies in its row's range as centre and width give it "
    "(never snapped); new-vexel: 1 where the new vexel image of --bins, --snap and --kmeans is "
    "black"};

// A flag of an operation, off by default.
struct FlagParameter {
    const char* name;
    const char* option;
    const char* help;  // one line, as --help shows it
};

inline constexpr FlagParameter kAllShiftsFlag{
    "all shifts", "--all-shifts",
    "unite the approximation's white pixels over all shifts: lower and upper become "
    "intersections over the shifts, and pixels outside every block are black"};
inline constexpr FlagParameter kKMeansFlag{"kmeans", "--kmeans",
                                           "bins found by K-means instead of fixed bins"};
inline constexpr FlagParameter kEntropyFlag{"entropy", "--entropy",
                                            "replace the new vexel by its entropy image"};

}  // namespace imbrica
