// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "batch/BatchChildArgs.h"
#include "batch/BatchInputs.h"
#include "batch/BatchManifest.h"
#include "batch/BatchProbe.h"
#include "batch/BatchReports.h"
#include "batch/BatchRequest.h"

namespace imbrica {

// One picture of a batch: an input, or one frame of a clip.
struct BatchPicture {
    std::string given;  // the input as given, or as found in a folder
    std::string path;   // its absolute path, which the manifest is keyed by
    int64_t frame = 0;
    bool clipFrame = false;  // one of a clip's --frames: named frame-NNNNNN
    std::string output;      // below the output folder; "" for stats
    int64_t size = 0;        // the input's size and modification time, read once
    int64_t mtime = 0;

    // How progress lines and messages name it: "INPUT", or "INPUT frame N" for a clip's frame.
    std::string Name() const;
};

// What became of a picture this run made.
struct BatchOutcome {
    bool done = false;
    bool failed = false;
    std::string message;  // why it failed, as failures.tsv gives it
    std::vector<std::pair<std::string, std::string>> stats;
    std::vector<std::string> warnings;  // what the command of a done picture warned of
};

enum class BatchPlanStatus {
    Planned,
    UsageError,  // found before any work: exit status 2, or the module's ValueError
    Failed,      // the output folder or the manifest cannot be written, the command not run
};

// Everything a batch decides, for imbrica-cli batch and the module's runner alike: before the
// work, its pictures, their outputs, which of them are up to date, the command's arguments for
// each, how many run at once on how many threads each; after each picture, what became of it
// (recorded in the manifest at once); at the end, the reports (the manifest, failures.tsv and
// stats.csv). Running the pictures is the front end's.
class CBatchPlan {
public:
    // Checks the request, tries the command's options on a tiny picture (program is
    // imbrica-cli, run with the extra environment entries, its files in the folder scratch),
    // lists the pictures, refuses an output over an input, makes the output folder and takes
    // up its manifest. Message() says why when it is not Planned.
    BatchPlanStatus Plan(BatchRequest request, const std::string& program,
                         const std::string& scratch, const std::vector<std::string>& environment);

    const std::string& Message() const { return m_strMessage; }
    // The try of the options; a refusal there is the UsageError, its errors the command's own.
    const BatchProbe& Probe() const { return m_probe; }
    const BatchRequest& Request() const { return m_request; }
    BatchCommandSpec Spec() const;

    const std::vector<BatchPicture>& Pictures() const { return m_pictures; }
    // The pictures to make, in order; the others are up to date.
    const std::vector<size_t>& Pending() const { return m_pending; }
    size_t Skipped() const { return m_pictures.size() - m_pending.size(); }
    // Pictures at once (the request's, else one per usable core), and each one's threads.
    int Jobs() const;
    int Threads() const;
    // The pending pictures in runs: a clip's consecutive frames, at most limit of them, whose
    // frames the clip's walk writes at once; every other picture alone.
    std::vector<std::vector<size_t>> Runs(size_t limit) const;

    // The output's path without its extension, as the command is given it ("" for stats).
    std::string OutputBase(size_t index) const;
    // The command's arguments for the picture: on its input, or on the picture file the
    // clip's walk wrote of its frame (picture not empty).
    std::vector<std::string> CommandArgs(size_t index, const std::string& picture = {}) const;

    // The picture's command ended (signal above 0: the signal that ended it) with that standard
    // output and error: done, its measures read and recorded in the manifest at once, or
    // failed with a message.
    void Finish(size_t index, int exitStatus, int signal, const std::string& output,
                const std::string& errors);
    // The picture failed before its command ran.
    void Fail(size_t index, const std::string& message);
    const BatchOutcome& Outcome(size_t index) const { return m_outcomes[index]; }
    int Done() const;
    int Failed() const;
    // The failed pictures, in order.
    std::vector<BatchFailure> Failures() const;

    // Writes the manifest whole; false when it cannot be written.
    bool SaveManifest();
    // The reports at the end: the manifest, failures.tsv and, for stats, stats.csv (this run's
    // measures and the manifest's of the pictures skipped). False, with Message() set, when one
    // cannot be written.
    bool WriteReports();

private:
    bool ListPictures();
    bool RefuseOutputsOverInputs();
    bool IsUpToDate(const BatchPicture& p) const;
    BatchPlanStatus Usage(std::string message);
    bool Reported(bool written);

    BatchRequest m_request;
    std::string m_strMessage;
    BatchProbe m_probe;
    std::vector<BatchInput> m_inputs;
    std::vector<BatchPicture> m_pictures;
    std::vector<size_t> m_pending;
    std::vector<BatchOutcome> m_outcomes;
    CBatchManifest m_manifest;
    std::string m_strManifest;
};

// The threads of each picture's computation when jobs pictures run at once on this machine's
// usable cores (jobs 0: one per core).
int ThreadsPerPicture(int jobs);

}  // namespace imbrica
