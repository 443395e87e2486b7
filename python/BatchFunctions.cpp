// SPDX-License-Identifier: GPL-3.0-or-later
// imbrica._batch_rules: imbrica-cli batch's own plan and reports (batch/), for the module's
// batch runner (imbrica.distributed), so that both decide alike: the plan of a batch (its
// pictures, their outputs, what is up to date, the command's arguments for each, the thread
// split), what became of each picture and the reports; and what a Dask task needs on its
// worker. Paths and options are bytes (os.fsencode), as the file system holds them.
#include <pybind11/stl.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "batch/BatchClipFrames.h"
#include "batch/BatchInputs.h"
#include "batch/BatchManifest.h"
#include "batch/BatchOutputPath.h"
#include "batch/BatchPlan.h"
#include "batch/BatchProgressLines.h"
#include "batch/BatchReports.h"
#include "batch/BatchScratch.h"
#include "frame/MediaExtensions.h"
#include "frame/UsableCores.h"
#include "python/Functions.h"
#include "python/Parameters.h"

namespace imbrica::python {

namespace py = pybind11;

namespace {

// Exposes the batch planner and its helpers to Python as the submodule _batch_rules. MakePlan
// checks the request and returns a Plan; its caller asks Work for a picture's task, hands the
// result to Finish and at the end has the reports written. The functions for a worker take plain
// values instead of a Plan, so they run in a process that has none. Paths go out as bytes, and the
// longer file and decoding work runs with the GIL released, between argument checks and result
// building that need it held.
std::vector<py::bytes> BytesList(const std::vector<std::string>& texts) {
    return {texts.begin(), texts.end()};
}

// A task's private folder, held (and its lock kept) while the object lives.
class Scratch {
public:
    explicit Scratch(const std::string& prefix) {
        // Make gives only false on failure, so the reason is read from errno right after it; a
        // call put in between could overwrite errno and make the OSError name the wrong cause.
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

// A batch's plan: made by MakePlan, then told what became of each picture.
class Plan {
public:
    // Failed until MakePlan stores the planner's answer, so a Plan that never got that far cannot
    // read as planned.
    BatchPlanStatus status = BatchPlanStatus::Failed;
    CBatchPlan plan;

    const BatchPicture& Picture(size_t index) const {
        // Checked before the element is taken, and seen in Python as an IndexError. With 3
        // pictures, 0 to 2 pass and 3 is refused.
        if (index >= plan.Pictures().size()) {
            throw py::index_error("no picture " + std::to_string(index));
        }
        return plan.Pictures()[index];
    }

    // (index, the command's arguments, the output's name below the output folder, the walk):
    // the walk is (clip path, frame, (command, output base, extension, options)) for a clip's
    // frame, which a task's walk through the clip may give as a picture file, else None.
    py::tuple Work(size_t index) const {
        const BatchPicture& p = Picture(index);
        py::object walk = py::none();
        // Only a clip's frame gets a walk. Its inner tuple carries the command, output base,
        // extension and options because a worker that decodes the frame has no plan to ask; with
        // them it can build the command's arguments for the picture file it wrote.
        if (p.clipFrame) {
            const BatchRequest& r = plan.Request();
            walk = py::make_tuple(py::bytes(p.path), p.frame,
                                  py::make_tuple(r.command, py::bytes(plan.OutputBase(index)),
                                                 r.extension, BytesList(r.commandOptions)));
        }
        return py::make_tuple(index, BytesList(plan.CommandArgs(index)), py::bytes(p.output), walk);
    }

    // status: 0 done; above 0 the exit status of a failure; below 0 the signal that ended it.
    std::tuple<bool, py::bytes, std::vector<py::bytes>> Finish(size_t index, int status,
                                                               const std::string& output,
                                                               const std::string& errors) {
        // Called for its range check alone: it throws before an index out of range reaches the
        // plan.
        Picture(index);
        // Splits the one signed status into the exit status and the signal that the plan takes
        // apart: 3 becomes (3, 0), -9 becomes (0, 9), and 0 becomes (0, 0), a success.
        plan.Finish(index, status > 0 ? status : 0, status < 0 ? -status : 0, output, errors);
        const BatchOutcome& outcome = plan.Outcome(index);
        // Made into bytes because a std::string handed back as it is would be decoded as UTF-8,
        // which raises for a text that quotes a file name in another encoding.
        std::vector<py::bytes> warnings(outcome.warnings.begin(), outcome.warnings.end());
        return {outcome.done, py::bytes(outcome.message), warnings};
    }

    std::vector<std::tuple<py::bytes, int64_t, py::bytes>> Failures() const {
        std::vector<std::tuple<py::bytes, int64_t, py::bytes>> failures;
        for (const BatchFailure& f : plan.Failures()) {
            failures.emplace_back(py::bytes(f.given), f.frame, py::bytes(f.message));
        }
        return failures;
    }
};

std::unique_ptr<Plan> MakePlan(const std::string& command, const std::string& outDir,
                               const std::string& extension,
                               const std::vector<std::string>& options,
                               const std::vector<std::string>& inputs,
                               std::optional<std::string> frames, bool force,
                               const std::string& program) {
    BatchRequest request;
    request.command = command;
    request.outDir = PathArg(outDir, "out_dir");
    request.extension = extension;
    request.commandOptions = options;
    request.inputs = PathsArg(inputs, "inputs");
    request.force = force;
    // Only the check is wanted here: the result is dropped and program goes to the planner as it
    // came.
    PathArg(program, "program");
    auto plan = std::make_unique<Plan>();
    // With None the parser is not called and hasFrames below becomes false, which tells "no range
    // asked for" from a parsed one. A malformed range raises ValueError here, before stale folders
    // are removed or a new one is made.
    if (frames && !ParseFrameRange(*frames, request.frames)) {
        throw py::value_error(FrameRangeUsage(*frames));
    }
    request.hasFrames = frames.has_value();
    // The options are tried in a private folder of their own; those that killed runs left
    // behind go first.
    RemoveStaleScratch(kScratchPrefixes);
    // Lives until the function returns, so that the folder is held for the whole of Plan, which is
    // given only its path.
    CBatchScratch scratch;
    if (!scratch.Make(kProbeScratchPrefix)) {
        PyErr_SetFromErrno(PyExc_OSError);
        throw py::error_already_set();
    }
    // From here to the return no Python object may be touched, so checks that raise Python errors
    // have to stay above this line.
    py::gil_scoped_release unlocked;
    // A refusal by the planner is not thrown: it comes back as a Plan whose status and message
    // tell why, whereas a malformed argument raises above.
    plan->status = plan->plan.Plan(request, program, scratch.Path(), {});
    return plan;
}

}  // namespace

void RegisterBatchFunctions(py::module_& m) {
    using namespace pybind11::literals;
    py::module_ rules =
        m.def_submodule("_batch_rules",
                        "imbrica-cli batch's plan and reports, for imbrica.distributed: paths are "
                        "bytes.");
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
    rules.def("threads_per_picture", &ThreadsPerPicture, "jobs"_a,
              "The threads of each picture's computation when jobs pictures run at once on the "
              "usable cores here.");
    rules.def(
        "gather_inputs",
        [](const std::vector<std::string>& names, const std::string& skipFolder) {
            // Both checks run while the GIL is held, as a refusal becomes a Python exception;
            // their results are dropped, and the strings go on as they came.
            PathsArg(names, "names");
            PathArg(skipFolder, "skip_folder");
            std::vector<BatchInput> inputs;
            std::string error;
            {
                // Walking folders can take long, so other Python threads run meanwhile. The braces
                // end the release before the py::bytes objects below are created, which needs the
                // GIL.
                py::gil_scoped_release unlocked;
                GatherBatchInputs(names, {}, skipFolder, inputs, error);
            }
            std::vector<std::pair<py::bytes, py::bytes>> result;
            for (const BatchInput& input : inputs) {
                result.emplace_back(py::bytes(input.given), py::bytes(input.path));
            }
            return result;
        },
        "names"_a, "skip_folder"_a,
        "[(given, absolute path)]: files as given, folders walked for pictures (what lies "
        "below skip_folder left out), each picture once, sorted by path.");

    py::enum_<BatchPlanStatus>(rules, "PlanStatus")
        .value("PLANNED", BatchPlanStatus::Planned)
        .value("USAGE_ERROR", BatchPlanStatus::UsageError)
        .value("FAILED", BatchPlanStatus::Failed);
    // No constructor is bound, so Python gets a Plan only from plan(). The class is registered
    // before that function, which lets pybind11 write the Python name in its signature instead of
    // the C++ one.
    py::class_<Plan>(rules, "Plan", "A batch's plan, and what became of each of its pictures.")
        .def_readonly("status", &Plan::status)
        .def_property_readonly(
            "message", [](const Plan& p) { return py::bytes(p.plan.Message()); },
            "Why it is not PLANNED, as imbrica-cli batch says it (a refusal of the options on "
            "one line).")
        .def_property_readonly(
            "unknown_option", [](const Plan& p) { return py::bytes(p.plan.Probe().unknownOption); },
            "The option the command refused as none of its own, or empty.")
        .def_property_readonly(
            "jobs", [](const Plan& p) { return p.plan.Jobs(); },
            "Pictures at once: one per usable core.")
        .def_property_readonly(
            "threads", [](const Plan& p) { return p.plan.Threads(); },
            "The threads of each picture's computation.")
        .def_property_readonly(
            "total", [](const Plan& p) { return p.plan.Pictures().size(); },
            "The pictures of the batch, those up to date too.")
        .def_property_readonly(
            "skipped", [](const Plan& p) { return p.plan.Skipped(); },
            "The pictures whose outputs are up to date.")
        .def_property_readonly(
            "pending", [](const Plan& p) { return p.plan.Pending(); },
            "The pictures to make, in order.")
        .def(
            "runs", [](const Plan& p, size_t limit) { return p.plan.Runs(limit); }, "limit"_a,
            "The pending pictures in runs: a clip's consecutive frames, at most limit, every "
            "other picture alone.")
        .def("work", &Plan::Work, "index"_a,
             "(index, args, output name, walk): what a task needs to make the picture.")
        .def(
            "name", [](const Plan& p, size_t index) { return py::bytes(p.Picture(index).Name()); },
            "index"_a, "The picture as progress lines name it: INPUT, or INPUT frame N.")
        .def("finish", &Plan::Finish, "index"_a, "status"_a, "output"_a, "errors"_a,
             "Takes what the picture's command gave (status 0 done, above 0 its exit status, "
             "below 0 the signal that ended it), records a done picture in the manifest at "
             "once; (done, the message of a failure, the warnings of a done picture).")
        .def("failures", &Plan::Failures, "[(input, frame, message)] of the failed pictures.")
        .def(
            "write_reports",
            [](Plan& p) {
                // Ends with the lambda, so the bool is turned into a Python object with the GIL
                // held again. Other Python threads run while the files are written, and must leave
                // this plan alone until the call returns.
                py::gil_scoped_release unlocked;
                return p.plan.WriteReports();
            },
            "Writes the manifest, failures.tsv and (for stats) stats.csv; False when one "
            "cannot be written (message says where).");
    // No argument has a default, so the caller states each one; for frames, None is a value of its
    // own. The returned unique_ptr passes ownership of the plan to its Python object.
    rules.def("plan", &MakePlan, "command"_a, "out_dir"_a, "extension"_a, "options"_a, "inputs"_a,
              "frames"_a, "force"_a, "program"_a,
              "Plans a batch as imbrica-cli batch does, before any work: checks the request, "
              "tries the options with program (imbrica-cli), lists the pictures, makes the "
              "output folder and takes up its manifest. frames: A:B[:STEP] or None; extension "
              "\"\" for the command's default.");

    rules.def(
        "progress_line",
        [](int finished, int total, const std::string& picture, bool done,
           const std::string& message) {
            return py::bytes(BatchFinishedLine(finished, total, picture, done, message));
        },
        "finished"_a, "total"_a, "picture"_a, "done"_a, "message"_a,
        "The batch's progress line for the finished-th of total pictures.");
    rules.def(
        "progress_end",
        [](int done, int skipped, int failed) {
            return py::bytes(BatchEndLine(done, skipped, failed));
        },
        "done"_a, "skipped"_a, "failed"_a, "The batch's last progress line.");

    // On a worker
    rules.def(
        "write_clip_run",
        [](const std::string& path, const std::vector<std::pair<size_t, int64_t>>& run,
           const std::string& folder, const std::vector<std::string>& options, int threads) {
            PathArg(path, "path");
            PathArg(folder, "folder");
            std::vector<std::pair<size_t, py::bytes>> written;
            std::vector<size_t> indices;
            {
                py::gil_scoped_release unlocked;
                // The walk is made and destroyed without the GIL, so it must hold no Python
                // objects. Whether pictures are taken as stored is worked out from the options
                // alone; command and extension are passed empty.
                CBatchClipFrames walk(LoadsAsStored({{}, {}, options}));
                indices = walk.WriteRun(path, run, folder, threads);
            }
            // Only the indices WriteRun reports are listed, so the answer can be shorter than the
            // run, and callers have to match pictures by index, not by position: a run of (7,
            // frame 0), (8, frame 1), (9, frame 2) gives at most 8 and 9.
            for (const size_t index : indices) {
                written.emplace_back(index,
                                     py::bytes(CBatchClipFrames::FramePicturePath(folder, index)));
            }
            return written;
        },
        "path"_a, "run"_a, "folder"_a, "options"_a, "threads"_a,
        "The frames above 0 of a run [(index, frame)] of the clip at path as pictures in folder "
        "that the command loads into the frames it makes of the clip, decoded once walking "
        "forward; [(index, picture path)] of those written.");
    rules.def(
        "command_args",
        [](const std::string& command, const std::string& extension,
           const std::vector<std::string>& options, const std::string& input,
           const std::string& output, std::optional<int64_t> clipFrame) {
            PathArg(input, "input");
            PathArg(output, "output");
            // A missing frame and frame 0 must stay apart: None gives (0, false), a picture that
            // is no clip's frame, while 0 gives (0, true), the first frame of a clip.
            return BytesList(BatchCommandArgs({command, extension, options}, input, output,
                                              clipFrame.value_or(0), clipFrame.has_value()));
        },
        "command"_a, "extension"_a, "options"_a, "input"_a, "output"_a, "clip_frame"_a,
        "The command's arguments for one picture (clip_frame: the frame of a clip, or None).");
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
            // Reads the other way round from a bool: None is success, and bytes are the reason of
            // a failure.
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
    // Given as bytes like the paths, because Python's path functions refuse to join str with
    // bytes.
    rules.attr("FRAMES_SCRATCH_PREFIX") = py::bytes(kFramesScratchPrefix);
    rules.attr("MANIFEST") = py::bytes(kBatchManifestName);
    rules.attr("STATS") = py::bytes(kBatchStatsName);
    // remove is bound so that the caller can pick when the folder goes, instead of leaving it to
    // the moment Python destroys the object.
    py::class_<Scratch>(rules, "Scratch",
                        "A private folder in the temporary folder, locked while it is in use.")
        .def(py::init<const std::string&>(), "prefix"_a)
        .def_property_readonly("path", &Scratch::Path)
        .def("remove", &Scratch::Remove, "Removes the folder and gives up its lock.");
}

}  // namespace imbrica::python
