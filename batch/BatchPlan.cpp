// SPDX-License-Identifier: GPL-3.0-or-later
#include "batch/BatchPlan.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <sstream>

#include "batch/BatchOutputPath.h"
#include "frame/UsableCores.h"
#include "output/OutputOverInput.h"

namespace imbrica {

namespace {

// "name value" lines, as the stats command prints its measures.
std::vector<std::pair<std::string, std::string>> StatsLines(const std::string& output) {
    std::vector<std::pair<std::string, std::string>> stats;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) {
        // Only the first space splits: "range 0 255" gives the name "range" and the value "0 255".
        // A line without a space is dropped.
        const size_t space = line.find(' ');
        if (space != std::string::npos) {
            stats.emplace_back(line.substr(0, space), line.substr(space + 1));
        }
    }
    return stats;
}

}  // namespace

std::string BatchPicture::Name() const {
    return given + (clipFrame ? " frame " + std::to_string(frame) : "");
}

// The division rounds down and is raised to at least 1: on 8 cores, 3 jobs get 2 threads each and
// 16 jobs get 1, while jobs 0 divides the cores by themselves and gives 1.
int ThreadsPerPicture(int jobs) {
    const int cores = UsableCores();
    return std::max(1, cores / (jobs > 0 ? jobs : cores));
}

// Sets the message and returns the status together, so a refusal is one return in Plan. The steps
// that return bool call it for the message alone and return false themselves.
BatchPlanStatus CBatchPlan::Usage(std::string message) {
    m_strMessage = std::move(message);
    return BatchPlanStatus::UsageError;
}

// The checks that can end in a usage error all come before the output folder is made, so a refused
// batch leaves none behind from here. The lists of pictures and of pending indices are appended to
// and not cleared, so an object is planned once.
BatchPlanStatus CBatchPlan::Plan(BatchRequest request, const std::string& program,
                                 const std::string& scratch,
                                 const std::vector<std::string>& environment) {
    m_request = std::move(request);
    if (std::string error = CheckBatchRequest(m_request); !error.empty()) {
        return Usage(error);
    }
    std::string error;
    if (!GatherBatchInputs(m_request.inputs, m_request.fromList, m_request.outDir, m_inputs,
                           error)) {
        return Usage(error);
    }
    if (m_inputs.empty()) {
        return Usage("batch: no picture among the inputs");
    }
    m_probe = ProbeBatchCommand(program, Spec(), scratch, environment);
    // A command that could not be run is a failure of the batch, while one that ran and refused
    // its options is a usage error carrying the command's own words.
    if (!m_probe.ran) {
        m_strMessage = "cannot run " + program;
        return BatchPlanStatus::Failed;
    }
    if (m_probe.usage) {
        return Usage(OneLine(m_probe.errors));
    }
    // Whichever step fails has already set the message through Usage. The second needs the
    // pictures that the first lists.
    if (!ListPictures() || !RefuseOutputsOverInputs()) {
        return BatchPlanStatus::UsageError;
    }
    std::error_code ec;
    std::filesystem::create_directories(m_request.outDir, ec);
    // The folder's presence decides, not the result of create_directories, which is also false for
    // a folder that was there before.
    if (!std::filesystem::is_directory(m_request.outDir, ec)) {
        m_strMessage = "cannot make the output folder " + m_request.outDir;
        return BatchPlanStatus::Failed;
    }
    m_strManifest = m_request.outDir + "/" + kBatchManifestName;
    // Entries made with other options are not taken up, so their pictures find no entry below and
    // become pending.
    m_manifest.Load(m_request.force ? "" : m_strManifest, BatchOptionsKey(Spec()));
    // The journal of an earlier run goes into the manifest, which now names these options.
    if (!m_manifest.Save(m_strManifest)) {
        m_strMessage = "cannot write " + m_strManifest;
        return BatchPlanStatus::Failed;
    }
    // One outcome per picture, under the same index as m_pictures. Those of skipped pictures stay
    // neither done nor failed, which is how WriteReports knows to look in the manifest for them.
    m_outcomes.assign(m_pictures.size(), BatchOutcome{});
    for (size_t i = 0; i < m_pictures.size(); ++i) {
        if (!IsUpToDate(m_pictures[i])) {
            m_pending.push_back(i);
        }
    }
    return BatchPlanStatus::Planned;
}

BatchCommandSpec CBatchPlan::Spec() const {
    return {m_request.command, m_request.extension, m_request.commandOptions};
}

// Pictures are listed input by input, and a clip's frames one after another. Runs relies on that
// order to group frames, and the reports follow it.
bool CBatchPlan::ListPictures() {
    const std::string common = CommonFolder(m_inputs);
    const int64_t given = GivenFrame(m_request.commandOptions);
    // Each output name with the input that claimed it first.
    std::map<std::string, std::string> owners;
    for (const BatchInput& input : m_inputs) {
        // An input not taken as a clip makes one picture, at the frame the command's options give.
        // The input is asked for a frame count only when the request has frames.
        std::vector<int64_t> frames{given};
        int64_t count = 0;
        const bool clip =
            m_request.hasFrames && ClipFrameCount(input.path, count, m_request.frames.end);
        if (clip) {
            frames = m_request.frames.Select(count);
        }
        const std::string stem = OutputStem(input, common);
        // Every frame of a clip is recorded with the file's size and time, read once.
        int64_t size = 0;
        int64_t mtime = 0;
        struct stat info {};
        // stat follows a symbolic link, so the size and time are those of the file it leads to. If
        // it fails, both stay 0. The time is one count of nanoseconds: 2 s and 5 ns give
        // 2000000005.
        if (stat(input.path.c_str(), &info) == 0) {
            size = int64_t(info.st_size);
            mtime = int64_t(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec;
        }
        for (const int64_t frame : frames) {
            BatchPicture p{input.given, input.path, frame, clip, {}, size, mtime};
            // Stats makes no output file, so the name stays empty and there is nothing to clash
            // over.
            if (m_request.command != "stats") {
                p.output = BatchOutputName(stem, clip, frame, m_request.extension);
                // emplace leaves an existing owner in place, so on a clash it->second is the
                // earlier input and the message can name both.
                const auto [it, fresh] = owners.emplace(p.output, input.given);
                if (!fresh) {
                    Usage("batch: " + it->second + " and " + input.given + " would both write " +
                          p.output);
                    return false;
                }
            }
            m_pictures.push_back(std::move(p));
        }
    }
    return true;
}

// Every output the batch plans (the pictures' and the reports) against every input and the
// list of inputs, before any work: the first clash is a usage error.
bool CBatchPlan::RefuseOutputsOverInputs() {
    std::vector<std::string> outputs;
    for (const BatchPicture& p : m_pictures) {
        if (!p.output.empty()) {
            outputs.push_back(m_request.outDir + "/" + p.output);
        }
    }
    // The report names are checked whatever the command, so an input called like the stats report
    // is refused even when this batch would not write one.
    for (const char* report : {kBatchFailuresName, kBatchStatsName, kBatchManifestName}) {
        outputs.push_back(m_request.outDir + "/" + report);
    }
    outputs.push_back(JournalPath(m_request.outDir + "/" + kBatchManifestName));
    std::vector<std::string> inputs;
    for (const BatchInput& input : m_inputs) {
        inputs.push_back(input.given);
    }
    if (!m_request.fromList.empty() && m_request.fromList != "-") {
        inputs.push_back(m_request.fromList);  // a list kept in the output folder
    }
    if (const std::string refusal = OutputOverInput(outputs, inputs); !refusal.empty()) {
        Usage("batch: " + refusal);
        return false;
    }
    return true;
}

// The entry must match the input's size and time as read in ListPictures and the output's name.
// Any difference makes the picture pending again.
bool CBatchPlan::IsUpToDate(const BatchPicture& p) const {
    const ManifestEntry* entry = m_manifest.Find({p.path, p.frame});
    if (!entry || entry->size != p.size || entry->mtimeNanoseconds != p.mtime ||
        entry->output != p.output) {
        return false;
    }
    // With no output file to look at, the measures in the entry are the result, so an entry
    // without them does not count.
    if (m_request.command == "stats") {
        return !entry->stats.empty();
    }
    // The output as it was written: not appended to, replaced or changed since.
    const FileState now = RegularFileState(m_request.outDir + "/" + p.output);
    // A missing output has a state of all 0, which would equal an entry recorded when no output
    // was found. Asking for a size above 0 keeps such a picture pending.
    return now.size > 0 && now == entry->written;
}

int CBatchPlan::Jobs() const {
    return m_request.jobs > 0 ? m_request.jobs : UsableCores();
}

int CBatchPlan::Threads() const {
    return ThreadsPerPicture(Jobs());
}

// Only the last run can grow, and only by a frame of the same clip. With limit 2, three frames of
// one clip and then a still give runs of 2, 1 and 1. A skipped frame does not split a run, since
// only the order among pending pictures counts. A limit of 0 acts as 1.
std::vector<std::vector<size_t>> CBatchPlan::Runs(size_t limit) const {
    std::vector<std::vector<size_t>> runs;
    for (const size_t index : m_pending) {
        const BatchPicture& p = m_pictures[index];
        if (!runs.empty() && p.clipFrame && runs.back().size() < std::max<size_t>(limit, 1)) {
            const BatchPicture& last = m_pictures[runs.back().back()];
            if (last.clipFrame && last.path == p.path) {
                runs.back().push_back(index);
                continue;
            }
        }
        runs.push_back({index});
    }
    return runs;
}

std::string CBatchPlan::OutputBase(size_t index) const {
    const BatchPicture& p = m_pictures[index];
    if (p.output.empty()) {
        return {};
    }
    const std::string output = m_request.outDir + "/" + p.output;
    // Takes off the extension and the dot before it: "out/a/b.png" with "png" is 11 characters,
    // less 3 and 1, which leaves "out/a/b".
    return output.substr(0, output.size() - m_request.extension.size() - 1);
}

std::vector<std::string> CBatchPlan::CommandArgs(size_t index, const std::string& picture) const {
    const BatchPicture& p = m_pictures[index];
    // The frame's picture file is a still of its own: no --frame for it.
    return picture.empty()
               ? BatchCommandArgs(Spec(), p.given, OutputBase(index), p.frame, p.clipFrame)
               : BatchCommandArgs(Spec(), picture, OutputBase(index), 0, false);
}

void CBatchPlan::Finish(size_t index, int exitStatus, int signal, const std::string& output,
                        const std::string& errors) {
    const BatchPicture& p = m_pictures[index];
    BatchOutcome& outcome = m_outcomes[index];
    // Both are needed, as a command ended by a signal has no exit status of its own to tell of the
    // failure.
    if (signal == 0 && exitStatus == 0) {
        outcome.done = true;
        outcome.stats = StatsLines(output);
        outcome.warnings = WarningsOf(errors);
        // Taken after the command has ended, so that it describes the finished file. IsUpToDate
        // compares the file with this state in a later run.
        const FileState written =
            p.output.empty() ? FileState{} : RegularFileState(m_request.outDir + "/" + p.output);
        // Recorded at once: a batch killed from here on still knows the picture is done. A
        // record that fails is taken up by the save at the end, which reports it.
        m_manifest.Record(m_strManifest, {p.path, p.frame},
                          {p.size, p.mtime, p.output, outcome.stats, written});
        return;
    }
    Fail(index, FailureMessage(errors, signal, exitStatus));
}

// Replaces the whole outcome, which also clears done, measures and warnings. Nothing is recorded
// in the manifest.
void CBatchPlan::Fail(size_t index, const std::string& message) {
    m_outcomes[index] = {false, true, message, {}, {}};
}

int CBatchPlan::Done() const {
    return int(std::count_if(m_outcomes.begin(), m_outcomes.end(),
                             [](const BatchOutcome& o) { return o.done; }));
}

int CBatchPlan::Failed() const {
    return int(std::count_if(m_outcomes.begin(), m_outcomes.end(),
                             [](const BatchOutcome& o) { return o.failed; }));
}

std::vector<BatchFailure> CBatchPlan::Failures() const {
    std::vector<BatchFailure> failures;
    for (size_t i = 0; i < m_pictures.size(); ++i) {
        if (m_outcomes[i].failed) {
            failures.push_back({m_pictures[i].given, m_pictures[i].frame, m_outcomes[i].message});
        }
    }
    return failures;
}

bool CBatchPlan::SaveManifest() {
    return m_manifest.Save(m_strManifest);
}

bool CBatchPlan::Reported(bool written) {
    if (!written) {
        m_strMessage = "cannot write the reports in " + m_request.outDir;
    }
    return written;
}

bool CBatchPlan::WriteReports() {
    bool written = SaveManifest();
    // The write stands before "&& written" so that it is still tried when the manifest could not
    // be saved. The other way round, a first failure would skip it.
    written =
        WriteReplacing(m_request.outDir + "/" + kBatchFailuresName, FailuresText(Failures())) &&
        written;
    if (m_request.command != "stats") {
        return Reported(written);
    }
    // One line per picture in input and frame order: this run's measures, or the manifest's
    // for a skipped picture.
    std::vector<BatchStats> pictures;
    for (size_t i = 0; i < m_pictures.size(); ++i) {
        const BatchPicture& p = m_pictures[i];
        // A failed picture gets no line here, as it is listed among the failures. One that is
        // neither done nor failed is looked up in the manifest and left out if it has no entry.
        if (m_outcomes[i].done) {
            pictures.push_back({p.given, p.frame, m_outcomes[i].stats});
        } else if (!m_outcomes[i].failed) {
            if (const ManifestEntry* entry = m_manifest.Find({p.path, p.frame})) {
                pictures.push_back({p.given, p.frame, entry->stats});
            }
        }
    }
    // Written whatever became of the two files before, and any failure among the three makes the
    // result false.
    written =
        WriteReplacing(m_request.outDir + "/" + kBatchStatsName, StatsText(pictures)) && written;
    return Reported(written);
}

}  // namespace imbrica
