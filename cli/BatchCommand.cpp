// SPDX-License-Identifier: GPL-3.0-or-later
// imbrica-cli batch: one command over a corpus of pictures, each picture in a process of its
// own (the command's own code, so the outputs are the bytes the command gives, and a picture
// that fails or crashes takes nothing else with it). What the batch decides is the plan's
// (batch/BatchPlan.h); this runs its pictures.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <map>
#include <set>

#include "batch/BatchClipFrames.h"
#include "batch/BatchOutputPath.h"
#include "batch/BatchPlan.h"
#include "batch/BatchScratch.h"
#include "batch/ChildProcess.h"
#include "cli/BatchChildSetup.h"
#include "cli/BatchOptions.h"
#include "cli/BatchProgress.h"
#include "cli/Command.h"

namespace imbrica::cli {

namespace fs = std::filesystem;

namespace {

// Plans the batch, keeps up to the planned number of children running, and gives each child's exit
// status and captured output back to the plan. Pictures travel as indexes into the plan's list: an
// index is started, held against its process id while it runs, and finished when waitpid reports
// that id. The signal handler only stores its signal here; once it is set the loop starts nothing
// more but still waits for the running children. Run then removes the scratch folder and raises
// the signal again.
volatile sig_atomic_t g_stopSignal = 0;

void StopOnSignal(int signal) {
    g_stopSignal = signal;
}

class BatchRun {
public:
    // m_clipFrames reads the member m_options, not the moved-from parameter; this relies on
    // m_options being declared, and so initialised, before it.
    explicit BatchRun(BatchOptions options)
        : m_options(std::move(options)),
          m_clipFrames(LoadsAsStored({{}, {}, m_options.request.commandOptions})) {}

    int Run() {
        // Each picture's messages and measures come back through files in a private folder;
        // those that killed runs left behind go first.
        RemoveStaleScratch(kScratchPrefixes);
        if (!m_scratch.Make(kBatchScratchPrefix)) {
            std::fprintf(stderr, "imbrica-cli: cannot make a scratch folder\n");
            return kExitFailure;
        }
        m_strScratch = m_scratch.Path();
        const int status = RunInScratch();
        m_scratch.Remove();
        if (g_stopSignal) {
            // Ended as the signal would have ended it, once the manifest is saved.
            signal(g_stopSignal, SIG_DFL);
            // The default action of SIGINT, SIGTERM and SIGHUP ends the process here, so the
            // return below serves runs without a signal.
            raise(g_stopSignal);
        }
        return status;
    }

private:
    int RunInScratch() {
        m_strSelf = OwnExecutable();
        switch (
            m_plan.Plan(m_options.request, m_strSelf, m_strScratch, {BatchParentEntry(getpid())})) {
            case BatchPlanStatus::Planned:
                break;
            case BatchPlanStatus::UsageError:
                if (m_plan.Probe().usage) {
                    std::fputs(m_plan.Probe().errors.c_str(), stderr);  // the command's own
                } else {
                    std::fprintf(stderr, "%s\nRun with --help for more information.\n",
                                 m_plan.Message().c_str());
                }
                return kExitUsage;
            case BatchPlanStatus::Failed:
                std::fprintf(stderr, "imbrica-cli: %s\n", m_plan.Message().c_str());
                return kExitFailure;
        }

        const std::vector<size_t>& pending = m_plan.Pending();
        const int jobs = m_plan.Jobs();
        // The second entry is what FollowBatchParent reads in a child to tie its life to this
        // process.
        const std::vector<std::string> environment{
            "IMBRICA_THREADS=" + std::to_string(m_plan.Threads()), BatchParentEntry(getpid())};
        // A clip's frames are written by the batch's walk through the clip, as many at once as
        // run at once, before the first of them starts.
        std::map<size_t, std::vector<size_t>> runs;
        // Keyed by the first picture of each run, so the loop meets a run just before it starts
        // that picture. For a run of 4, 5 and 6 the key is 4, and starting 5 or 6 finds nothing.
        for (std::vector<size_t>& run : m_plan.Runs(size_t(jobs))) {
            runs[run.front()] = std::move(run);
        }
        CBatchProgress progress(int(pending.size()), m_options.progressLines);
        // The zeroed flags leave out SA_RESTART, so a signal makes waitpid return with EINTR
        // instead of resuming its wait. The loop depends on that to pass the stop on to its
        // children.
        struct sigaction stop {};
        stop.sa_handler = StopOnSignal;
        sigemptyset(&stop.sa_mask);
        for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
            sigaction(signal, &stop, nullptr);
        }

        std::map<pid_t, size_t> running;
        size_t next = 0;
        // A stop ends the first reason to go on but not the second, so children already started
        // are still waited for. With 10 pending and 4 jobs, the first pass starts 4 and each later
        // pass refills the place that waitpid freed.
        while ((next < pending.size() && !g_stopSignal) || !running.empty()) {
            while (!g_stopSignal && next < pending.size() && int(running.size()) < jobs) {
                const size_t index = pending[next++];
                if (const auto run = runs.find(index); run != runs.end()) {
                    WalkClip(run->second, jobs);
                }
                std::string error;
                const pid_t pid = Start(index, environment, error);
                // A picture that could not start takes no place among the jobs: it is recorded as
                // failed and the next one is tried at once.
                if (pid < 0) {
                    m_plan.Fail(index, error);
                    progress.Finished(m_plan.Pictures()[index].Name(), false, error, {});
                    continue;
                }
                running[pid] = index;
            }
            // Happens when the starts of this pass failed or a stop came first. waitpid would have
            // no child to wait for, so the outer condition decides again.
            if (running.empty()) {
                continue;
            }
            int status = 0;
            const pid_t pid = waitpid(-1, &status, 0);
            if (pid < 0) {
                // The children are asked to end, not dropped: the loop goes on waiting until each
                // has been reaped.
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
            // The system may reuse the id once the child is reaped, so the entry has to go before
            // another child starts.
            running.erase(it);
            Finish(index, status);
            const BatchOutcome& outcome = m_plan.Outcome(index);
            progress.Finished(m_plan.Pictures()[index].Name(), outcome.done, outcome.message,
                              outcome.warnings);
        }
        if (g_stopSignal) {
            // A stopped batch keeps its record of finished pictures but writes no reports. The
            // status follows the shell's convention: SIGINT is 2, which gives 130.
            m_plan.SaveManifest();
            progress.Interrupted();
            return 128 + g_stopSignal;
        }
        const bool written = m_plan.WriteReports();
        const int failed = m_plan.Failed();
        progress.End(m_plan.Done(), int(m_plan.Skipped()), failed);
        if (!written) {
            std::fprintf(stderr, "imbrica-cli: %s\n", m_plan.Message().c_str());
            return kExitFailure;
        }
        return failed > 0 ? kExitFailure : kExitSuccess;
    }

    // Has the frames of one run written ahead of their commands. Only indexes that WriteRun
    // returns enter m_prepared; Start gives the others an empty picture path. The first picture's
    // path stands for the whole run.
    void WalkClip(const std::vector<size_t>& run, int jobs) {
        const BatchPicture& first = m_plan.Pictures()[run.front()];
        if (!first.clipFrame) {
            return;
        }
        std::vector<std::pair<size_t, int64_t>> frames;
        for (const size_t index : run) {
            frames.emplace_back(index, m_plan.Pictures()[index].frame);
        }
        for (const size_t index : m_clipFrames.WriteRun(first.path, frames, m_strScratch, jobs)) {
            m_prepared.insert(index);
        }
    }

    // Returns -1 with error set both when the output place cannot be readied and when the child
    // does not start, so the caller treats the two alike. The output is readied first because the
    // child writes there.
    pid_t Start(size_t index, const std::vector<std::string>& environment, std::string& error) {
        const BatchPicture& p = m_plan.Pictures()[index];
        if (!p.output.empty() && !PrepareBatchOutput(m_options.request.outDir, p.output, error)) {
            return -1;
        }
        // The index keeps the files of children running at the same time apart, and Finish
        // rebuilds the same names from it.
        const std::string base = m_strScratch + "/" + std::to_string(index);
        // A clip's later frame comes from the batch's own walk through the clip where it can.
        const std::string picture = m_prepared.erase(index) > 0
                                        ? CBatchClipFrames::FramePicturePath(m_strScratch, index)
                                        : std::string();
        const pid_t pid = StartChild(m_strSelf, m_plan.CommandArgs(index, picture), base + ".out",
                                     base + ".err", environment);
        if (pid < 0) {
            error = "the command could not be started";
        }
        return pid;
    }

    void Finish(size_t index, int status) {
        const std::string base = m_strScratch + "/" + std::to_string(index);
        const std::string out = ReadWholeFile(base + ".out");
        const std::string err = ReadWholeFile(base + ".err");
        // The error code keeps remove from throwing, and its value is ignored: the frame picture,
        // for one, exists only for some pictures.
        std::error_code ec;
        fs::remove(base + ".out", ec);
        fs::remove(base + ".err", ec);
        fs::remove(CBatchClipFrames::FramePicturePath(m_strScratch, index), ec);
        // An exit and a death by signal exclude each other, so one of the two numbers is 0: exit
        // status 3 gives 3 and 0, SIGKILL gives 0 and 9.
        m_plan.Finish(index, WIFEXITED(status) ? WEXITSTATUS(status) : 0,
                      WIFSIGNALED(status) ? WTERMSIG(status) : 0, out, err);
    }

    BatchOptions m_options;
    CBatchPlan m_plan;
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
