// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/BatchOptions.h"

#include <CLI/CLI.hpp>

#include <charconv>
#include <memory>

#include "cli/Command.h"

namespace imbrica::cli {

namespace {

// Turns the words after "batch" into a request in two passes. The first finds --do wherever it
// stands, since the second needs to know the command before it can tell which options take a
// value. In the second pass the batch's own options fill fields of the request, the command's
// options are collected as words for its pictures, and what remains is an input. The first error
// met is thrown as a UsageError, and CheckBatchRequest judges the finished request.
std::unique_ptr<Command> MakeCommand(const std::string& name) {
    if (name == "table") {
        return MakeTableCommand();
    }
    if (name == "render") {
        return MakeRenderCommand();
    }
    if (name == "stats") {
        return MakeStatsCommand();
    }
    if (name == "sweep") {
        return MakeSweepCommand();
    }
    // ParseBatchOptions uses the result without testing it, so each name that BatchCommandError
    // accepts needs a branch above.
    return nullptr;
}

// The whole text has to be the number: "8" gives 8, while "8x" stops short of the end, "0" is
// below the range and a number too large for int sets ec. from_chars also takes no leading space
// or plus sign.
int PositiveInteger(const std::string& option, const std::string& text) {
    int value = 0;
    const char* end = text.data() + text.size();
    auto [next, ec] = std::from_chars(text.data(), end, value);
    if (text.empty() || ec != std::errc() || next != end || value < 1) {
        throw UsageError{option + ": expected a whole number of at least 1, got \"" + text + "\""};
    }
    return value;
}

}  // namespace

// Written by hand, because the batch reads its own options without registering them; a new one has
// to be added here too.
std::string BatchHelp() {
    return "Usage: imbrica-cli batch --do table|render|stats|sweep --out-dir DIR [OPTIONS] "
           "INPUT...\n"
           "Runs one command over many pictures: files, folders (walked recursively for the\n"
           "pictures and clips the loader reads) and the names listed in --from-list. Outputs\n"
           "mirror the inputs below their deepest common folder: DIR/sub/name.tab, a clip's\n"
           "frames DIR/sub/name/frame-000042.tab; --do stats writes DIR/stats.csv, --do sweep\n"
           "DIR/sub/name.csv. Failures go to DIR/failures.tsv and make the exit status 1;\n"
           "finished pictures are recorded in DIR/.imbrica-batch.json and skipped by the next\n"
           "run with the same options.\n"
           "Options:\n"
           "  --do COMMAND          table, render, stats or sweep\n"
           "  --out-dir DIR         the output folder (made when missing)\n"
           "  --jobs N              pictures at once (default: one per core)\n"
           "  --force               redo every picture\n"
           "  --from-list FILE      more inputs, one a line ('-' for standard input)\n"
           "  --frames A:B[:STEP]   frames A, A+STEP, ... below B of each clip ('A:' to the end)\n"
           "  --ext tab|csv|arff    the tables' format (table; default tab)\n"
           "  --format png|ppm|pgm  the pictures' format (render; default png)\n"
           "  --progress=lines      one line per finished picture even on a terminal\n"
           "  any option of the command (--row, --view, --frame, ...), given to each picture\n"
           "  -- INPUT...           inputs, even names that start with '-'\n";
}

BatchOptions ParseBatchOptions(const std::vector<std::string>& args) {
    BatchOptions options;
    BatchRequest& o = options.request;
    // The command's options are looked up in its own registration, so that the batch knows
    // which of them take a value, without knowing them itself.
    std::vector<std::string> rest;
    // Takes out --do and its value and keeps the other words in order: --row 3 --do table a.png
    // leaves --row 3 a.png. When --do is repeated, the last one counts.
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // The "--" is kept, so that the second pass also knows where the inputs begin. A --help
        // after it is a file name.
        if (arg == "--") {
            rest.insert(rest.end(), args.begin() + long(i), args.end());
            break;
        }
        // Returns before any check, so help needs neither --do nor valid options.
        if (arg == "--help" || arg == "-h") {
            options.help = true;
            return options;
        }
        // A --do that ends the line has no value and is kept as an ordinary word; without an
        // earlier --do the check below then reports it as missing.
        if (arg == "--do" && i + 1 < args.size()) {
            o.command = args[++i];
        } else if (arg.rfind("--do=", 0) == 0) {
            o.command = arg.substr(5);
        } else {
            rest.push_back(arg);
        }
    }
    if (o.command.empty()) {
        throw UsageError{"batch: --do is required (table, render, stats or sweep)"};
    }
    if (const std::string error = BatchCommandError(o.command); !error.empty()) {
        throw UsageError{error};
    }
    // The registration serves only for looking options up and nothing is parsed with it. Both
    // objects stay alive as long as sub is used.
    std::unique_ptr<Command> command = MakeCommand(o.command);
    CLI::App scratch;
    CLI::App* sub = command->Register(scratch);

    for (size_t i = 0; i < rest.size(); ++i) {
        std::string arg = rest[i];
        if (arg == "--") {
            // Every word after it is an input, even one that starts with "-".
            o.inputs.insert(o.inputs.end(), rest.begin() + long(i) + 1, rest.end());
            break;
        }
        std::string value;
        bool hasValue = false;
        // Splits at the first equals sign, so --name=a=b becomes --name with the value a=b. Words
        // with a single dash are not split.
        if (arg.rfind("--", 0) == 0 && arg.find('=') != std::string::npos) {
            value = arg.substr(arg.find('=') + 1);
            arg = arg.substr(0, arg.find('='));
            hasValue = true;
        }
        // Uses the part after the equals sign if there was one, otherwise the next word, even if
        // that starts with a dash. Advancing the loop's own i keeps that word from being read
        // again as an input.
        auto takeValue = [&]() -> std::string {
            if (hasValue) {
                return value;
            }
            if (i + 1 >= rest.size()) {
                throw UsageError{arg + " needs a value"};
            }
            return rest[++i];
        };
        // A flag takes no value, here as in the command itself.
        auto refuseValue = [&] {
            if (hasValue) {
                throw UsageError{arg + ": a flag takes no value"};
            }
        };
        if (arg == "--out-dir") {
            o.outDir = takeValue();
        } else if (arg == "--jobs" || arg == "-j") {
            o.jobs = PositiveInteger(arg, takeValue());
        } else if (arg == "--force") {
            refuseValue();
            o.force = true;
        } else if (arg == "--from-list") {
            o.fromList = takeValue();
        } else if (arg == "--frames") {
            const std::string text = takeValue();
            if (!ParseFrameRange(text, o.frames)) {
                throw UsageError{FrameRangeUsage(text)};
            }
            o.hasFrames = true;
        } else if (arg == "--ext" || (arg == "--format" && o.command != "table")) {
            // For commands other than table, --format fills the same field as --ext. For table it
            // is left to the branch for command options, which refuses it.
            o.extension = takeValue();
            if (const std::string error = BatchExtensionError(arg, o.extension, o.command);
                !error.empty()) {
                throw UsageError{error};
            }
        } else if (arg == "--progress") {
            const std::string mode = takeValue();
            if (mode != "lines" && mode != "auto") {
                throw UsageError{"--progress: " + mode + " not in {lines,auto}"};
            }
            options.progressLines = mode == "lines";
        } else if (arg.size() > 1 && arg[0] == '-' && arg != "-") {
            // A lone "-" does not come here and counts as an input.
            const CLI::Option* option = sub->get_option_no_throw(arg);
            if (!option || option->get_positional()) {
                throw UsageError{"batch: " + arg + " is not an option of the batch or of " +
                                 o.command};
            }
            if (arg == "--format" || arg == "--json") {
                throw UsageError{"batch: " + arg + " is chosen by the batch (see --ext)"};
            }
            o.commandOptions.push_back(arg);
            // A maximum of 0 marks a flag. Other options take one value, passed on as a word of
            // its own, so --row=3 and --row 3 both become --row and 3. Without this lookup the 3
            // would be taken for an input.
            if (option->get_items_expected_max() != 0) {
                o.commandOptions.push_back(takeValue());
            } else {
                refuseValue();
            }
        } else {
            o.inputs.push_back(rest[i]);
        }
    }
    // Options may come in any order, so what depends on several of them can be checked only once
    // all words are read.
    if (const std::string error = CheckBatchRequest(o); !error.empty()) {
        throw UsageError{error};
    }
    return options;
}

}  // namespace imbrica::cli
