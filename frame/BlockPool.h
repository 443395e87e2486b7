// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace imbrica {

// Worker threads that share the blocks of one computation with the calling thread. The calling
// thread hears of finished blocks in block order, so whatever it reports (progress) comes in
// the same order and from the same thread as in a plain loop. Every block is written by one
// thread whatever the thread count, so the bytes never depend on it.
class CBlockPool {
public:
    CBlockPool() = default;
    ~CBlockPool();
    CBlockPool(const CBlockPool&) = delete;
    CBlockPool& operator=(const CBlockPool&) = delete;

    // Threads a run uses, the calling thread included; 0 means every core.
    void SetThreadCount(int count);
    int ThreadCount() const;

    // Runs work(j) for every block j in 0 .. blockCount - 1, spread over the threads, and
    // blockDone(j) on the calling thread for j = 0, 1, ... in order, each after block j is
    // finished. Returns when all blocks are finished. One run at a time. A work or blockDone
    // that throws, on any thread, lets the running blocks finish and the others be passed over
    // before the exception goes on from the calling thread; blockDone is not called after a
    // work has thrown.
    void Run(int64_t blockCount, const std::function<void(int64_t)>& work,
             const std::function<void(int64_t)>& blockDone);

    // Runs work(j, thread) for every block j in 0 .. blockCount - 1 and returns when all are
    // finished. thread (0 .. ThreadCount() - 1) names the thread that runs the block, 0 being
    // the calling thread, so a block may use working memory of its thread's own. A call from
    // inside a block, or while another run is going on, runs its blocks on the calling thread
    // alone (thread 0). A work that throws is handled as in Run.
    void ForEach(int64_t blockCount, const std::function<void(int64_t, int)>& work);

private:
    struct Job;
    void StartWorkers(int workerCount);
    void StopWorkers();
    void WorkerLoop(int thread, uint64_t seenGeneration);
    static void Work(Job& job, int thread);
    // Whether a run may use the workers now; if so, takes the run lock into runLock and makes
    // sure there are ThreadCount() - 1 workers.
    bool UseWorkers(int64_t blockCount, std::unique_lock<std::mutex>& runLock);
    // Hands the job's blocks out to the workers and the calling thread. The calling thread
    // calls finished() after each block it runs, then, once no block is left, calls it each
    // time another block finishes until allFinished() holds; then it waits for the workers.
    void RunJob(Job& job, const std::function<void()>& finished,
                const std::function<bool()>& allFinished);

    std::mutex m_runMutex;  // one run at a time; a new count waits for the run to end
    // Read without the run lock, so that a block (or another thread during a run) may ask.
    std::atomic<int> m_nRequestedThreads{0};

    std::mutex m_mutex;
    std::condition_variable m_wake;  // a new job, or stop
    std::condition_variable m_idle;  // the last worker has left the job
    int m_nActive = 0;               // workers still inside the job
    std::vector<std::thread> m_workers;
    Job* m_pJob = nullptr;
    uint64_t m_nGeneration = 0;
    bool m_bStop = false;
};

// The pool every computation of the core shares (the frame's row loops, colour conversions,
// block kernels, the new vexel), so one load, slider step or Create table uses all cores
// without oversubscribing them. Its threads are started at the first run that needs them and
// kept; their number follows the usable cores (frame/ThreadBudget.h) unless set.
CBlockPool& CorePool();

// The fewest bytes a block of work should touch to be worth a thread's hand-over: 64 KB unless
// set (tests lower it, so that small images are split as large ones are). 0 restores it.
void SetBlockGrain(int64_t bytes);

// How many blocks a computation over `units` units (rows, bands) of about bytesPerUnit bytes
// each splits into: enough for every thread to take several (the last ones balance the load),
// none smaller than the grain, at most one unit a block; 1 on one thread.
int64_t BlockCountFor(int64_t units, int64_t bytesPerUnit);

// Runs work(begin, end, thread) over consecutive ranges that split units 0 .. units - 1 into
// BlockCountFor(units, bytesPerUnit) blocks, on the core pool; thread as in ForEach.
void ForEachRange(int64_t units, int64_t bytesPerUnit,
                  const std::function<void(int64_t, int64_t, int)>& work);

}  // namespace imbrica
