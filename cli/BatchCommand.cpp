// SPDX-License-Identifier: GPL-3.0-or-later
// imbrica-cli batch: one command over a corpus of pictures, each picture in a process of its
// own (the command's own code, so the outputs are the bytes the command gives, and a picture
// that fails or crashes takes nothing else with it).
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "batch/BatchChildArgs.h"
#include "batch/BatchClipFrames.h"
#include "batch/BatchInputs.h"
#include "batch/BatchManifest.h"
#include "batch/BatchOutputPath.h"
#include "batch/BatchReports.h"
#include "batch/BatchScratch.h"
#include "cli/BatchChildSetup.h"
#include "cli/BatchOptions.h"
#include "cli/BatchProgress.h"
#include "cli/ChildProcess.h"
#include "cli/Command.h"
#include "frame/ThreadBudget.h"
#include "output/OutputOverInput.h"

namespace imbrica::cli {

namespace fs = std::filesystem;

namespace {

volatile sig_atomic_t g_stopSignal = 0;

void StopOnSignal(int signal) {
    g_stopSignal = signal;
}

// One picture of the batch: an input, or one frame of a clip.
struct Picture {
    const BatchInput* input = nullptr;
    int64_t frame = 0;
    bool clipFrame = false;  // one of a clip's --frames: named frame-NNNNNN
    std::string output;      // below the output folder; "" for stats
    int64_t size = 0;
    int64_t mtime = 0;
};

struct Outcome {
    bool done = false;
    bool failed = false;
    std::string message;
    std::vector<std::pair<std::string, std::string>> stats;
};

std::string ReadWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The frame a "--frame N" among the command's options asks for, else 0.
int64_t GivenFrame(const std::vector<std::string>& options) {
    for (size_t i = 0; i < options.size(); ++i) {
        if (options[i] == "--frame" && i + 1 < options.size()) {
            return std::stoll(options[i + 1]);
        }
        if (options[i].rfind("--frame=", 0) == 0) {
            return std::stoll(options[i].substr(8));
        }
    }
    return 0;
}

class BatchRun {
public:
    explicit BatchRun(BatchOptions options)
        : m_options(std::move(options)),
          m_clipFrames(std::find(m_options.commandOptions.begin(), m_options.commandOptions.end(),
                                 "--stored-orientation") != m_options.commandOptions.end()) {}

    int Run() {
        std::string error;
        if (!GatherBatchInputs(m_options.inputs, m_options.fromList, m_options.outDir, m_inputs,
                               error)) {
            throw UsageError{error};
        }
        if (m_inputs.empty()) {
            throw UsageError{"batch: no picture among the inputs"};
        }
        // Each picture's messages and measures come back through files in a private folder;
        // those that killed runs left behind go first.
        RemoveStaleScratch(kScratchPrefixes);
        if (!m_scratch.Make(kBatchScratchPrefix)) {
            std::fprintf(stderr, "imbrica-cli: cannot make a scratch folder\n");
            return kExitFailure;
        }
        // A usage error found while planning leaves with the exception: the scratch folder
        // goes with the object.
        m_strScratch = m_scratch.Path();
        const int status = RunInScratch();
        m_scratch.Remove();
        if (g_stopSignal) {
            // Ended as the signal would have ended it, once the manifest is saved.
            signal(g_stopSignal, SIG_DFL);
            raise(g_stopSignal);
        }
        return status;
    }

private:
    int RunInScratch() {
        m_strSelf = OwnExecutable();
        if (const int probe = Probe(); probe != kExitSuccess) {
            return probe;
        }
        ListPictures();
        RefuseOutputsOverInputs();
        std::error_code ec;
        fs::create_directories(m_options.outDir, ec);
        if (!fs::is_directory(m_options.outDir, ec)) {
            std::fprintf(stderr, "imbrica-cli: cannot make the output folder %s\n",
                         m_options.outDir.c_str());
            return kExitFailure;
        }
        m_strManifest = m_options.outDir + "/.imbrica-batch.json";
        const std::string optionsKey = BatchOptionsKey(Spec());
        m_manifest.Load(m_options.force ? "" : m_strManifest, optionsKey);
        // The journal of an earlier run goes into the manifest, which now names these options.
        if (!m_manifest.Save(m_strManifest)) {
            std::fprintf(stderr, "imbrica-cli: cannot write %s\n", m_strManifest.c_str());
            return kExitFailure;
        }

        std::vector<size_t> pending;
        m_outcomes.assign(m_pictures.size(), Outcome{});
        int skipped = 0;
        for (size_t i = 0; i < m_pictures.size(); ++i) {
            if (IsUpToDate(m_pictures[i])) {
                ++skipped;
            } else {
                pending.push_back(i);
            }
        }

        const int cores = UsableCores();
        const int jobs = m_options.jobs > 0 ? m_options.jobs : cores;
        const std::vector<std::string> environment{
            "IMBRICA_THREADS=" + std::to_string(std::max(1, cores / jobs)),
            BatchParentEntry(getpid())};
        CBatchProgress progress(int(pending.size()), m_options.progressLines);
        struct sigaction stop {};
        stop.sa_handler = StopOnSignal;
        sigemptyset(&stop.sa_mask);
        for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
            sigaction(signal, &stop, nullptr);
        }

        std::map<pid_t, size_t> running;
        size_t next = 0;
        while ((next < pending.size() && !g_stopSignal) || !running.empty()) {
            while (!g_stopSignal && next < pending.size() && int(running.size()) < jobs) {
                const size_t index = pending[next++];
                PrepareClipFrames(pending, next - 1, jobs);
                std::string error;
                const pid_t pid = Start(m_pictures[index], index, environment, error);
                if (pid < 0) {
                    m_outcomes[index] = {false, true, error, {}};
                    progress.Finished(Describe(m_pictures[index]), false, error);
                    continue;
                }
                running[pid] = index;
            }
            if (running.empty()) {
                continue;
            }
            int status = 0;
            const pid_t pid = waitpid(-1, &status, 0);
            if (pid < 0) {
                if (errno == EINTR && g_stopSignal) {
                    for (const auto& entry : running) {
                        kill(entry.first, SIGTERM);
                    }
                }
                continue;
            }
            const auto it = running.find(pid);
            if (it == running.end()) {
                continue;
            }
            const size_t index = it->second;
            running.erase(it);
            Finish(index, status);
            const Outcome& outcome = m_outcomes[index];
            progress.Finished(Describe(m_pictures[index]), outcome.done, outcome.message);
        }
        const bool saved = m_manifest.Save(m_strManifest);
        if (g_stopSignal) {
            progress.Interrupted();
            return 128 + g_stopSignal;
        }

        int done = 0;
        int failed = 0;
        for (size_t index : pending) {
            done += m_outcomes[index].done;
            failed += m_outcomes[index].failed;
        }
        bool written = WriteFailures();
        if (m_options.command == "stats") {
            written = WriteStats() && written;
        }
        progress.End(done, skipped, failed);
        if (!written || !saved) {
            std::fprintf(stderr, "imbrica-cli: cannot write the reports in %s\n",
                         m_options.outDir.c_str());
            return kExitFailure;
        }
        return failed > 0 ? kExitFailure : kExitSuccess;
    }

    // The command's options on a tiny picture: a usage error shows before any work.
    int Probe() {
        const std::string picture = m_strScratch + "/probe.ppm";
        std::ofstream(picture, std::ios::binary) << BatchProbePicture();
        std::vector<std::string> args =
            CommandArgs(picture, m_strScratch + "/probe-output", 0, false);
        const std::string out = m_strScratch + "/probe.out";
        const std::string err = m_strScratch + "/probe.err";
        const pid_t pid = StartChild(m_strSelf, args, out, err, {BatchParentEntry(getpid())});
        int status = 0;
        if (pid < 0 || waitpid(pid, &status, 0) != pid) {
            std::fprintf(stderr, "imbrica-cli: cannot run %s\n", m_strSelf.c_str());
            return kExitFailure;
        }
        if (WIFEXITED(status) && WEXITSTATUS(status) == kExitUsage) {
            std::fputs(ReadWhole(err).c_str(), stderr);
            return kExitUsage;
        }
        return kExitSuccess;
    }

    BatchCommandSpec Spec() const {
        return {m_options.command, m_options.extension, m_options.commandOptions};
    }

    std::vector<std::string> CommandArgs(const std::string& input, const std::string& output,
                                         int64_t frame, bool clipFrame) const {
        return BatchCommandArgs(Spec(), input, output, frame, clipFrame);
    }

    void ListPictures() {
        const std::string common = CommonFolder(m_inputs);
        const int64_t given = GivenFrame(m_options.commandOptions);
        std::map<std::string, std::string> owners;
        for (const BatchInput& input : m_inputs) {
            std::vector<int64_t> frames{given};
            int64_t count = 0;
            const bool clip =
                m_options.hasFrames && ClipFrameCount(input.path, count, m_options.frames.end);
            if (clip) {
                frames = m_options.frames.Select(count);
            }
            const std::string stem = OutputStem(input, common);
            // Every frame of a clip is recorded with the file's size and time, read once.
            int64_t size = 0;
            int64_t mtime = 0;
            struct stat info {};
            if (stat(input.path.c_str(), &info) == 0) {
                size = int64_t(info.st_size);
                mtime = int64_t(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec;
            }
            for (const int64_t frame : frames) {
                Picture p;
                p.input = &input;
                p.frame = frame;
                p.clipFrame = clip;
                p.size = size;
                p.mtime = mtime;
                if (m_options.command != "stats") {
                    p.output = BatchOutputName(stem, clip, frame, m_options.extension);
                    const auto [it, fresh] = owners.emplace(p.output, input.given);
                    if (!fresh) {
                        throw UsageError{"batch: " + it->second + " and " + input.given +
                                         " would both write " + p.output};
                    }
                }
                m_pictures.push_back(p);
            }
        }
    }

    // Every output the batch plans (the pictures' and the reports) against every input and the
    // list of inputs, before any work: the first clash is a usage error.
    void RefuseOutputsOverInputs() const {
        std::vector<std::string> outputs;
        for (const Picture& p : m_pictures) {
            if (!p.output.empty()) {
                outputs.push_back(m_options.outDir + "/" + p.output);
            }
        }
        for (const char* report : {"failures.tsv", "stats.csv", ".imbrica-batch.json"}) {
            outputs.push_back(m_options.outDir + "/" + report);
        }
        outputs.push_back(JournalPath(m_options.outDir + "/.imbrica-batch.json"));
        std::vector<std::string> inputs;
        for (const BatchInput& input : m_inputs) {
            inputs.push_back(input.given);
        }
        if (!m_options.fromList.empty() && m_options.fromList != "-") {
            inputs.push_back(m_options.fromList);  // a list kept in the output folder
        }
        if (const std::string refusal = OutputOverInput(outputs, inputs); !refusal.empty()) {
            throw UsageError{"batch: " + refusal};
        }
    }

    bool IsUpToDate(const Picture& p) {
        const ManifestEntry* entry = m_manifest.Find({p.input->path, p.frame});
        if (!entry || entry->size != p.size || entry->mtimeNanoseconds != p.mtime ||
            entry->output != p.output) {
            return false;
        }
        if (m_options.command == "stats") {
            return !entry->stats.empty();
        }
        // The output as it was written: not appended to, replaced or changed since.
        const FileState now = RegularFileState(m_options.outDir + "/" + p.output);
        return now.size > 0 && now == entry->written;
    }

    // Frames of a clip from pending[at] on, written by the batch's walk through the clip before
    // their commands start: as many as run at once, or memory allows.
    void PrepareClipFrames(const std::vector<size_t>& pending, size_t at, int jobs) {
        const Picture& first = m_pictures[pending[at]];
        if (!first.clipFrame || first.frame <= 0 || m_prepared.count(pending[at]) > 0) {
            return;
        }
        std::vector<size_t> indices;
        std::vector<int64_t> frames;
        std::vector<std::string> paths;
        size_t limit = size_t(std::max(jobs, 1));
        for (size_t i = at; i < pending.size() && indices.size() < limit; ++i) {
            const Picture& p = m_pictures[pending[i]];
            if (!p.clipFrame || p.input != first.input || p.frame <= 0 ||
                (!frames.empty() && p.frame <= frames.back())) {
                break;
            }
            indices.push_back(pending[i]);
            frames.push_back(p.frame);
            paths.push_back(m_strScratch + "/" + std::to_string(pending[i]) + ".ppm");
        }
        const std::vector<bool> written =
            m_clipFrames.WritePictures(first.input->path, frames, paths, jobs);
        for (size_t i = 0; i < indices.size(); ++i) {
            if (written[i]) {
                m_prepared.insert(indices[i]);
            }
        }
    }

    pid_t Start(const Picture& p, size_t index, const std::vector<std::string>& environment,
                std::string& error) {
        std::string output;
        if (!p.output.empty()) {
            if (!PrepareBatchOutput(m_options.outDir, p.output, error)) {
                return -1;
            }
            output = m_options.outDir + "/" + p.output;
            output = output.substr(0, output.size() - m_options.extension.size() - 1);
        }
        const std::string base = m_strScratch + "/" + std::to_string(index);
        // A clip's later frame comes from the batch's own walk through the clip where it can.
        std::string input = p.input->given;
        bool clipFrame = p.clipFrame;
        if (p.clipFrame && p.frame > 0 && m_prepared.erase(index) > 0) {
            input = base + ".ppm";
            clipFrame = false;
        }
        const pid_t pid = StartChild(m_strSelf, CommandArgs(input, output, p.frame, clipFrame),
                                     base + ".out", base + ".err", environment);
        if (pid < 0) {
            error = "the command could not be started";
        }
        return pid;
    }

    void Finish(size_t index, int status) {
        const Picture& p = m_pictures[index];
        const std::string base = m_strScratch + "/" + std::to_string(index);
        Outcome& outcome = m_outcomes[index];
        const std::string out = ReadWhole(base + ".out");
        const std::string err = ReadWhole(base + ".err");
        std::error_code ec;
        fs::remove(base + ".out", ec);
        fs::remove(base + ".err", ec);
        fs::remove(base + ".ppm", ec);
        if (WIFEXITED(status) && WEXITSTATUS(status) == kExitSuccess) {
            outcome.done = true;
            std::istringstream lines(out);
            for (std::string line; std::getline(lines, line);) {
                const size_t space = line.find(' ');
                if (space != std::string::npos) {
                    outcome.stats.emplace_back(line.substr(0, space), line.substr(space + 1));
                }
            }
            const FileState written = p.output.empty()
                                          ? FileState{}
                                          : RegularFileState(m_options.outDir + "/" + p.output);
            // Recorded at once: a batch killed from here on still knows the picture is done. A
            // record that fails is taken up by the save at the end, which reports it.
            m_manifest.Record(m_strManifest, {p.input->path, p.frame},
                              {p.size, p.mtime, p.output, outcome.stats, written});
            return;
        }
        outcome.failed = true;
        outcome.message = FailureMessage(err, WIFSIGNALED(status) ? WTERMSIG(status) : 0,
                                         WIFEXITED(status) ? WEXITSTATUS(status) : 0);
    }

    std::string Describe(const Picture& p) const {
        return p.input->given + (p.clipFrame ? " frame " + std::to_string(p.frame) : "");
    }

    bool WriteFailures() const {
        std::vector<BatchFailure> failures;
        for (size_t i = 0; i < m_pictures.size(); ++i) {
            if (m_outcomes[i].failed) {
                failures.push_back(
                    {m_pictures[i].input->given, m_pictures[i].frame, m_outcomes[i].message});
            }
        }
        return WriteReplacing(m_options.outDir + "/failures.tsv", FailuresText(failures));
    }

    // One line per picture in input and frame order: this run's measures, or the manifest's
    // for a skipped picture.
    bool WriteStats() const {
        std::vector<BatchStats> pictures;
        for (size_t i = 0; i < m_pictures.size(); ++i) {
            const Picture& p = m_pictures[i];
            if (m_outcomes[i].done) {
                pictures.push_back({p.input->given, p.frame, m_outcomes[i].stats});
            } else if (!m_outcomes[i].failed) {
                if (const ManifestEntry* entry = m_manifest.Find({p.input->path, p.frame})) {
                    pictures.push_back({p.input->given, p.frame, entry->stats});
                }
            }
        }
        return WriteReplacing(m_options.outDir + "/stats.csv", StatsText(pictures));
    }

    BatchOptions m_options;
    std::vector<BatchInput> m_inputs;
    std::vector<Picture> m_pictures;
    std::vector<Outcome> m_outcomes;
    CBatchManifest m_manifest;
    std::string m_strManifest;
    CBatchScratch m_scratch;
    CBatchClipFrames m_clipFrames;
    std::set<size_t> m_prepared;  // pictures whose frame the walk has written
    std::string m_strScratch;
    std::string m_strSelf;
};

}  // namespace

int RunBatch(const std::vector<std::string>& args) {
    try {
        BatchOptions options = ParseBatchOptions(args);
        if (options.help) {
            std::fputs(BatchHelp().c_str(), stdout);
            return kExitSuccess;
        }
        return BatchRun(std::move(options)).Run();
    } catch (const UsageError& e) {
        std::fprintf(stderr, "%s\nRun with --help for more information.\n", e.message.c_str());
        return kExitUsage;
    }
}

}  // namespace imbrica::cli
