// SPDX-License-Identifier: GPL-3.0-or-later
// imbrica._batch_rules: what imbrica-cli batch decides before and after its work, for the
// module's own batch runner (imbrica.distributed): the inputs of a batch, the frames of its
// clips, the output names and the manifest, by the command's own code. Paths and the options
// key are bytes (os.fsencode), as the file system holds them.
#include <pybind11/stl.h>

#include <cstdint>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "batch/BatchChildArgs.h"
#include "batch/BatchClipFrames.h"
#include "batch/BatchInputs.h"
#include "batch/BatchManifest.h"
#include "batch/BatchOutputPath.h"
#include "batch/BatchReports.h"
#include "batch/BatchScratch.h"
#include "batch/FrameRange.h"
#include "cli/BatchProgress.h"
#include "frame/MediaExtensions.h"
#include "frame/UsableCores.h"
#include "output/OutputOverInput.h"
#include "python/Functions.h"
#include "python/Parameters.h"

namespace imbrica::python {

namespace py = pybind11;

namespace {

using Stats = std::vector<std::pair<std::string, std::string>>;
// The output's size, mtime_ns and ctime_ns once written
using Written = std::tuple<int64_t, int64_t, int64_t>;
// input path, frame, size, mtime_ns, output name, stats, written
using EntryTuple = std::tuple<py::bytes, int64_t, int64_t, int64_t, py::bytes, Stats, Written>;
using EntryArgs = std::tuple<std::string, int64_t, int64_t, int64_t, std::string, Stats, Written>;

ManifestEntry EntryOf(const EntryArgs& args) {
    const auto& [input, frame, size, mtime, output, stats, written] = args;
    const auto& [writtenSize, writtenMtime, writtenCtime] = written;
    return {size, mtime, output, stats, {writtenSize, writtenMtime, writtenCtime}};
}

std::vector<std::pair<py::bytes, py::bytes>> GatherInputs(const std::vector<std::string>& names,
                                                          const std::string& skipFolder) {
    PathsArg(names, "names");
    PathArg(skipFolder, "skip_folder");
    std::vector<BatchInput> inputs;
    std::string error;
    {
        py::gil_scoped_release unlocked;
        GatherBatchInputs(names, {}, skipFolder, inputs, error);
    }
    std::vector<std::pair<py::bytes, py::bytes>> result;
    for (const BatchInput& input : inputs) {
        result.emplace_back(py::bytes(input.given), py::bytes(input.path));
    }
    return result;
}

py::bytes CommonFolder(const std::vector<std::string>& paths) {
    PathsArg(paths, "paths");
    std::vector<BatchInput> inputs;
    for (const std::string& path : paths) {
        inputs.push_back({path, path});
    }
    return py::bytes(imbrica::CommonFolder(inputs));
}

py::bytes OutputName(const std::string& path, const std::string& commonFolder, bool clipFrame,
                     int64_t frame, const std::string& extension) {
    PathArg(path, "path");
    PathArg(commonFolder, "common_folder");
    const std::string stem = OutputStem({path, path}, commonFolder);
    return py::bytes(BatchOutputName(stem, clipFrame, frame, extension));
}

std::optional<int64_t> ClipFrameCount(const std::string& path, std::optional<int64_t> limit) {
    PathArg(path, "path");
    int64_t count = 0;
    bool clip = false;
    {
        py::gil_scoped_release unlocked;
        clip = imbrica::ClipFrameCount(path, count, limit.value_or(-1));
    }
    return clip ? std::optional<int64_t>(count) : std::nullopt;
}

// (first, end or None, step) of a --frames text; ValueError in the batch's words.
std::tuple<int64_t, std::optional<int64_t>, int64_t> ParseFrames(const std::string& text) {
    FrameRange range;
    if (!ParseFrameRange(text, range)) {
        throw py::value_error(FrameRangeUsage(text));
    }
    return {range.first, range.end < 0 ? std::nullopt : std::optional<int64_t>(range.end),
            range.step};
}

std::vector<int64_t> SelectFrames(int64_t first, std::optional<int64_t> end, int64_t step,
                                  int64_t count) {
    return FrameRange{first, end.value_or(-1), step}.Select(count);
}

std::vector<bool> WriteClipPictures(const std::string& path, const std::vector<int64_t>& frames,
                                    const std::vector<std::string>& picturePaths,
                                    bool storedOrientation, int threads) {
    PathArg(path, "path");
    PathsArg(picturePaths, "picture_paths");
    if (frames.size() != picturePaths.size()) {
        throw py::value_error("frames and picture_paths must have the same length");
    }
    py::gil_scoped_release unlocked;
    CBatchClipFrames walk(storedOrientation);
    return walk.WritePictures(path, frames, picturePaths, threads);
}

py::bytes FailuresText(const std::vector<std::tuple<std::string, int64_t, std::string>>& lines) {
    std::vector<BatchFailure> failures;
    for (const auto& [given, frame, message] : lines) {
        failures.push_back({given, frame, message});
    }
    return py::bytes(imbrica::FailuresText(failures));
}

py::bytes StatsText(const std::vector<std::tuple<std::string, int64_t, Stats>>& lines) {
    std::vector<BatchStats> pictures;
    for (const auto& [given, frame, stats] : lines) {
        pictures.push_back({given, frame, stats});
    }
    return py::bytes(imbrica::StatsText(pictures));
}

std::vector<EntryTuple> LoadManifest(const std::string& path, const std::string& options) {
    PathArg(path, "path");
    CBatchManifest manifest;
    manifest.Load(path, options);
    std::vector<EntryTuple> entries;
    for (const auto& [key, entry] : manifest.Entries()) {
        entries.emplace_back(py::bytes(key.first), key.second, entry.size, entry.mtimeNanoseconds,
                             py::bytes(entry.output), entry.stats,
                             Written{entry.written.size, entry.written.mtimeNanoseconds,
                                     entry.written.ctimeNanoseconds});
    }
    return entries;
}

bool SaveManifest(const std::string& path, const std::string& options,
                  const std::vector<EntryArgs>& entries) {
    PathArg(path, "path");
    CBatchManifest manifest;
    manifest.Load({}, options);
    for (const EntryArgs& entry : entries) {
        manifest.Put({std::get<0>(entry), std::get<1>(entry)}, EntryOf(entry));
    }
    py::gil_scoped_release unlocked;
    return manifest.Save(path);
}

bool AppendJournal(const std::string& path, const std::string& options, const EntryArgs& entry) {
    PathArg(path, "path");
    const ManifestEntry record = EntryOf(entry);
    py::gil_scoped_release unlocked;
    return imbrica::AppendJournal(path, options, {std::get<0>(entry), std::get<1>(entry)}, record);
}

// A task's private folder, held (and its lock kept) while the object lives.
class Scratch {
public:
    explicit Scratch(const std::string& prefix) {
        if (!m_scratch.Make(PathArg(prefix, "prefix"))) {
            PyErr_SetFromErrno(PyExc_OSError);
            throw py::error_already_set();
        }
    }
    py::bytes Path() const { return py::bytes(m_scratch.Path()); }
    void Remove() { m_scratch.Remove(); }

private:
    CBatchScratch m_scratch;
};

}  // namespace

void RegisterBatchFunctions(py::module_& m) {
    using namespace pybind11::literals;
    py::module_ rules = m.def_submodule(
        "_batch_rules",
        "What imbrica-cli batch decides, for imbrica.distributed: paths are bytes.");
    rules.def(
        "picture_extensions",
        [] {
            std::vector<std::string> extensions;
            for (const MediaExtension& m : SupportedMediaExtensions()) {
                extensions.emplace_back(m.extension);
            }
            return extensions;
        },
        "The extensions a folder walk takes (the stills and clips the loader decodes), lower "
        "case, without the dot, in the open chooser's order.");
    rules.def("usable_cores", &UsableCores,
              "The cores this process may use: its affinity mask's, fewer under a control "
              "group's CPU quota; the batch's default number of pictures at once.");
    rules.def(
        "is_picture_name", [](const std::string& name) { return IsSupportedMediaName(name); },
        "name"_a, "Whether the walk of a folder takes a file of that name.");
    rules.def("gather_inputs", &GatherInputs, "names"_a, "skip_folder"_a,
              "[(given, absolute path)]: files as given, folders walked for pictures (what lies "
              "below skip_folder left out), each picture once, sorted by path.");
    rules.def(
        "output_formats", &BatchOutputFormats, "command"_a,
        "The output formats of a batch's command (table, render, stats or sweep), its default "
        "first; none for stats.");
    rules.def("common_folder", &CommonFolder, "paths"_a,
              "The deepest folder that holds every one of the absolute paths.");
    rules.def("output_name", &OutputName, "path"_a, "common_folder"_a, "clip_frame"_a, "frame"_a,
              "extension"_a,
              "The output's name below the output folder: stem.ext, or stem/frame-NNNNNN.ext.");
    rules.def("clip_frame_count", &ClipFrameCount, "path"_a, "limit"_a = py::none(),
              "The frames --frames selects from, counted no further than limit (None: to the "
              "end); None for a still or a file that cannot be opened.");
    rules.def("parse_frames", &ParseFrames, "text"_a,
              "(first, end or None, step) of A:B, A:B:STEP, A: or A::STEP.");
    rules.def("select_frames", &SelectFrames, "first"_a, "end"_a, "step"_a, "count"_a,
              "The frames first, first + step, ... below end (None: the end) of a clip of count "
              "frames.");
    rules.def("write_clip_pictures", &WriteClipPictures, "path"_a, "frames"_a, "picture_paths"_a,
              "stored_orientation"_a, "threads"_a,
              "Frames (above 0, ascending) of the clip as PPM pictures that the commands load "
              "into the frames they make of the clip, decoded once walking forward; whether "
              "each was written.");
    rules.def(
        "one_line", [](const std::string& errors) { return py::bytes(OneLine(errors)); },
        "errors"_a, "A command's error output as one line.");
    rules.def(
        "failure_message",
        [](const std::string& errors, int signal, int exitStatus) {
            return py::bytes(FailureMessage(errors, signal, exitStatus));
        },
        "errors"_a, "signal"_a, "exit_status"_a,
        "What failures.tsv says of a failed command (signal above 0: the one that ended it).");
    rules.def(
        "progress_line",
        [](int finished, int total, const std::string& picture, bool done,
           const std::string& message) {
            return py::bytes(
                cli::CBatchProgress::FinishedLine(finished, total, picture, done, message));
        },
        "finished"_a, "total"_a, "picture"_a, "done"_a, "message"_a,
        "The batch's progress line for the finished-th of total pictures.");
    rules.def(
        "progress_end",
        [](int done, int skipped, int failed) {
            return py::bytes(cli::CBatchProgress::EndLine(done, skipped, failed));
        },
        "done"_a, "skipped"_a, "failed"_a, "The batch's last progress line.");
    rules.def("failures_text", &FailuresText, "failures"_a,
              "failures.tsv of [(input, frame, message)].");
    rules.def("stats_text", &StatsText, "pictures"_a,
              "stats.csv of [(input, frame, [(name, value)])], in their order.");
    rules.def(
        "journal_path",
        [](const std::string& manifestPath) { return py::bytes(JournalPath(manifestPath)); },
        "manifest_path"_a, "Where the journal of the manifest at manifest_path is kept.");
    rules.def(
        "output_over_input",
        [](const std::vector<std::string>& outputs, const std::vector<std::string>& inputs) {
            PathsArg(outputs, "outputs");
            PathsArg(inputs, "inputs");
            return py::bytes(OutputOverInput(outputs, inputs));
        },
        "outputs"_a, "inputs"_a,
        "The refusal naming the input of the first output that is the same file as an input, "
        "or empty.");
    rules.def(
        "write_replacing",
        [](const std::string& path, const std::string& text) {
            PathArg(path, "path");
            py::gil_scoped_release unlocked;
            return WriteReplacing(path, text);
        },
        "path"_a, "text"_a, "Writes the bytes whole or not at all; False when that fails.");
    rules.def(
        "command_args",
        [](const std::string& command, const std::string& extension,
           const std::vector<std::string>& options, const std::string& input,
           const std::string& output, std::optional<int64_t> clipFrame) {
            PathArg(input, "input");
            PathArg(output, "output");
            std::vector<py::bytes> args;
            for (const std::string& arg :
                 BatchCommandArgs({command, extension, options}, input, output,
                                  clipFrame.value_or(0), clipFrame.has_value())) {
                args.emplace_back(arg);
            }
            return args;
        },
        "command"_a, "extension"_a, "options"_a, "input"_a, "output"_a, "clip_frame"_a,
        "The command's arguments for one picture (clip_frame: the frame of a clip, or None).");
    rules.def(
        "options_key",
        [](const std::string& command, const std::string& extension,
           const std::vector<std::string>& options) {
            return py::bytes(BatchOptionsKey({command, extension, options}));
        },
        "command"_a, "extension"_a, "options"_a,
        "What the manifest records the outputs were made with.");
    rules.def(
        "probe_picture", [] { return py::bytes(BatchProbePicture()); },
        "The picture the command's options are tried on before any work.");
    rules.def("load_manifest", &LoadManifest, "path"_a, "options"_a,
              "[(input, frame, size, mtime_ns, output, [(name, value)])] of a manifest made "
              "with these options; [] for any other or none.");
    rules.def("save_manifest", &SaveManifest, "path"_a, "options"_a, "entries"_a,
              "Writes the manifest through a replacing file and removes its journal; False when "
              "that fails.");
    rules.def("append_journal", &AppendJournal, "path"_a, "options"_a, "entry"_a,
              "Appends one entry (as save_manifest takes them) to the journal of the manifest at "
              "path; False when that fails.");
    rules.def(
        "output_state",
        [](const std::string& path) {
            const FileState state = RegularFileState(PathArg(path, "path"));
            return Written{state.size, state.mtimeNanoseconds, state.ctimeNanoseconds};
        },
        "path"_a,
        "(size, mtime_ns, ctime_ns) of the regular file at path, a link not followed; zeros "
        "for anything else.");
    rules.def(
        "prepare_output",
        [](const std::string& outDir, const std::string& name) {
            PathArg(outDir, "out_dir");
            PathArg(name, "name");
            std::string error;
            bool ready = false;
            {
                py::gil_scoped_release unlocked;
                ready = PrepareBatchOutput(outDir, name, error);
            }
            return ready ? py::none() : py::object(py::bytes(error));
        },
        "out_dir"_a, "name"_a,
        "Makes the folders of name below out_dir (refusing symbolic links) and removes a link "
        "at the name; None, else why the output cannot be written inside out_dir.");
    rules.def(
        "remove_stale_scratch",
        [] {
            py::gil_scoped_release unlocked;
            return RemoveStaleScratch(kScratchPrefixes);
        },
        "Removes this user's private folders of batches, Dask tasks and probes in the temporary "
        "folder whose lock no live run holds; how many.");
    rules.attr("FRAMES_SCRATCH_PREFIX") = py::bytes(kFramesScratchPrefix);
    rules.attr("PROBE_SCRATCH_PREFIX") = py::bytes(kProbeScratchPrefix);
    py::class_<Scratch>(rules, "Scratch",
                        "A private folder in the temporary folder, locked while it is in use.")
        .def(py::init<const std::string&>(), "prefix"_a)
        .def_property_readonly("path", &Scratch::Path)
        .def("remove", &Scratch::Remove, "Removes the folder and gives up its lock.");
}

}  // namespace imbrica::python
